// The installer's routines one by one: the installation file's mirror lines,
// the walk over stale video entries, and what counts as our devices.

#include <gmock/gmock.h>

#include "install/installer_fixture.h"

namespace {

using ::testing::ElementsAre;

struct InfCase {
  const char* name;
  int major;
  int minor;
  const char* value;  // what each mirror line ends in
};

class FixInfTest : public InstallerTest, public ::testing::WithParamInterface<InfCase> {};

// Expected result: the first line and "xx MirrorDriverzz" each become the whole fixed line. The
// lower-case comment is kept because the match is case-sensitive. The last line stays because it
// has no newline after it.
TEST_P(FixInfTest, EveryCompleteLineHoldingTheWordIsReplacedWhole) {
  useWindows(GetParam().major, GetParam().minor);
  const std::string fixed = std::string("HKR,, MirrorDriver, %REG_DWORD%, ") + GetParam().value + "\n";
  // Many short lines, each replaced by a longer one.
  std::string shortLines;
  std::string fixedLines;
  // Each 13-byte "MirrorDriver\n" becomes a 35-byte fixed line, so the 40 of them grow the file by
  // 40 × 22 = 880 bytes, and the rewrite must make room for that.
  for (int i = 0; i < 40; ++i) {
    shortLines += "MirrorDriver\n";
    fixedLines += fixed;
  }
  s.writeFile(kVirtualDisplayInf,
              "[Version]\n"
              "HKR,, MirrorDriver, %REG_DWORD%, 7\n"
              "; mirrordriver in other letter case stays\n"
              "xx MirrorDriverzz\n" +
                  shortLines + "MirrorDriver at the end without a newline");

  // Any nonzero result counts as success here. The value the mirror lines must end in is 1 on
  // Vista and 7 and 0 on XP and 2000, as the instantiation lists.
  EXPECT_NE(FixInfFile(), 0);
  EXPECT_EQ(s.readFile(kVirtualDisplayInf),
            "[Version]\n" + fixed + "; mirrordriver in other letter case stays\n" + fixed + fixedLines +
                "MirrorDriver at the end without a newline");
}

INSTANTIATE_TEST_SUITE_P(Windows, FixInfTest,
                         ::testing::Values(InfCase{"Seven", 6, 1, "1"}, InfCase{"Vista", 6, 0, "1"},
                                           InfCase{"XP", 5, 1, "0"}, InfCase{"Win2000", 5, 0, "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

class RegCleanTest : public InstallerTest {
 protected:
  // Puts a Service value two levels below the entry and a Depth value three levels below it, so
  // deleting the entry has to recurse through nested subkeys.
  void entry(const std::string& name, const std::string& service) {
    const std::string key = std::string(kVideoKey) + "\\" + name;
    s.sim.registry.setValue(kMachine, key + "\\Video", "Service", {RegistryType::String, service});
    s.sim.registry.setValue(kMachine, key + "\\0000\\Monitor", "Depth", {RegistryType::Dword, "1234"});
  }
};

TEST_F(RegCleanTest, OneWalkDeletesAStaleEntryWithAllBelowItAndSkipsTheOneThatMovedUp) {
  // The service match ignores letter case, as the deletion of D shows. After A at index 0 is
  // deleted, B moves into index 0 while the walk goes on to index 1. So B is passed over, C is
  // kept because its service differs, and D is deleted.
  entry("{A0000000-0000-0000-0000-000000000000}", "Veldspan");
  entry("{B0000000-0000-0000-0000-000000000000}", "veldspan");
  entry("{C0000000-0000-0000-0000-000000000000}", "otherdisplay");
  entry("{D0000000-0000-0000-0000-000000000000}", "VELDSPAN");

  EXPECT_EQ(RegClean(), 1);
  EXPECT_THAT(s.sim.registry.subKeys(kMachine, kVideoKey),
              ElementsAre("{B0000000-0000-0000-0000-000000000000}", "{C0000000-0000-0000-0000-000000000000}"));
  EXPECT_TRUE(s.logged(" Info: RegClean {A0000000-0000-0000-0000-000000000000} 0 1\n"));
  // Every key the walk opened must have been closed again.
  EXPECT_EQ(s.sim.registry.openKeys(), 0u);
}

TEST_F(RegCleanTest, WithoutTheVideoKeyThereIsNothingToClean) {
  s.sim.registry.removeKey(kMachine, kVideoKey);
  EXPECT_EQ(RegClean(), 0);
  EXPECT_TRUE(s.logged(" Error: RegClean:RegClean Open Root Key Failed:0, 2\n"));
}

// RegDelnodeRecurse takes the subkey path by reference. A missing key still returns true, is
// logged, and leaves the path as it was.
TEST_F(RegCleanTest, DeletingAMissingKeyCountsAsDone) {
  RegistryKey video = 0;
  ASSERT_EQ(s.sim.registry.openKey(kMachine, kVideoKey, RegistryAccess::AllAccess, video), kRegistrySuccess);
  std::string path = "{missing}";
  EXPECT_TRUE(RegDelnodeRecurse(video, path));
  EXPECT_EQ(path, "{missing}");
  EXPECT_TRUE(s.logged(" Error: RegDelnodeRecurse:Key not found.\n"));
  s.sim.registry.closeKey(video);
}

// The device lookup accepts the id "VeldspanX". The adapter check logs the adapter's name, device
// name and id for it but still returns 0.
TEST_F(InstallerTest, AHardwareIdWithASuffixIsOurDeviceButNotOurAdapter) {
  s.sim.setup.addDevice("Display", {"VeldspanX", "Other"});
  s.sim.displays.addDevice("DISPLAY3", "USB Graphics Adapter", false, {}).deviceId = "VeldspanX";

  DeviceInfoData device;
  const DeviceInfoSet set = GetDevInfoFromDeviceId(device);
  EXPECT_NE(set, 0u);
  // The set returned by the lookup is the caller's to destroy.
  s.sim.setup.destroyDeviceInfoList(set);
  EXPECT_EQ(DetectVirtualMonitor(), 0);
  EXPECT_TRUE(s.logged(" Info: DetectVirtualMonitor:USB Graphics Adapter ** DISPLAY3 ** VeldspanX \n"));
}

// Neither device matches: the first has "Veldspan" only as its second id, and the second has it
// only in lower case. A lookup that finds nothing leaves no device set open.
TEST_F(InstallerTest, OnlyTheFirstHardwareIdAndItsLetterCaseCount) {
  s.sim.setup.addDevice("Display", {"Other", "Veldspan"});
  s.sim.setup.addDevice("Display", {"veldspan"});
  DeviceInfoData device;
  EXPECT_EQ(GetDevInfoFromDeviceId(device), 0u);
  EXPECT_EQ(s.sim.setup.openSets(), 0u);
}

TEST_F(InstallerTest, ALongPropertyIsReadIntoADoubledBuffer) {
  // Each id is 30 characters long. The property read starts at 8092 and doubles to 16184 and then
  // 32368, the size that holds this list. Our device is added after it, so the walk must get past
  // the long property to reach it.
  std::vector<std::string> many(500, "USB\\VID_1234&PID_5678&REV_0001");  // about 32 KB as stored
  s.sim.setup.addDevice("USB", many);
  const DeviceInstance ours = s.sim.setup.addDevice("Display", {"Veldspan"});

  DeviceInfoData device;
  const DeviceInfoSet set = GetDevInfoFromDeviceId(device);
  ASSERT_NE(set, 0u);
  EXPECT_EQ(device.devInst, ours);
  const auto& calls = s.sim.setup.calls();
  for (const char* asked : {"deviceProperty 8092", "deviceProperty 16184", "deviceProperty 32368"}) {
    EXPECT_NE(std::find(calls.begin(), calls.end(), asked), calls.end()) << asked;
  }
  s.sim.setup.destroyDeviceInfoList(set);
}

// The class name is compared without regard to letter case, so this device keeps the USB installer
// from running. The check also leaves no device set open.
TEST_F(InstallerTest, TheUsbDriverClassInOtherLetterCaseCountsAsInstalled) {
  s.sim.setup.addDevice("LibUSB-Win32 Devices", {"USB\\VID_0312&PID_000A"});
  checkAndInstallLibUsb();
  EXPECT_TRUE(s.logged(" Warnning: checkAndInstallLibUsb:libusb-win32 device already installed\n"));
  EXPECT_FALSE(setupCalled(usbInstallerCall()));
  EXPECT_EQ(s.sim.setup.openSets(), 0u);
}

// With no such device, the check logs the install and passes the installer the INF's full path in
// quotes, as usbInstallerCall builds it.
TEST_F(InstallerTest, WithoutTheUsbDriverItsInstallerGetsOurFileByItsFullPath) {
  checkAndInstallLibUsb();
  EXPECT_TRUE(s.logged(" Info: checkAndInstallLibUsb:Install libusb0 Driver\n"));
  EXPECT_TRUE(setupCalled(usbInstallerCall()));
}

}  // namespace
