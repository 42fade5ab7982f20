// The whole installation over the sim's devices, registry and displays: the
// early stops, the already-installed machine, and a full run per Windows.

#include <gmock/gmock.h>

#include "install/installer_fixture.h"

namespace {

// A device with the virtual display's id already exists. The installer returns success after the
// USB driver step, leaving the INF file as it was, the registry untouched and no device set open.
TEST_F(InstallerTest, AnInstalledMachineIsLeftAloneAfterTheUsbDriverCheck) {
  s.sim.setup.addDevice("Display", {"Veldspan"});
  // Saved so the test can show the INF is not rewritten.
  const std::string inf = s.readFile(kVirtualDisplayInf);

  EXPECT_EQ(OV_installDriver(), kOk);
  EXPECT_TRUE(s.logged(" Warnning: OV_installDriver:Driver already installed\n"));
  EXPECT_TRUE(setupCalled(usbInstallerCall()));
  EXPECT_EQ(s.readFile(kVirtualDisplayInf), inf);
  EXPECT_TRUE(s.sim.registry.calls().empty());
  EXPECT_EQ(s.sim.setup.openSets(), 0u);
}

TEST_F(InstallerTest, AnUnknownWindowsStopsAfterTheUsbDriverStep) {
  // Windows 6.2 is not a version the installer handles. It returns kErrModeUnavailable before
  // loading newdev.dll and leaves the INF as shipped.
  useWindows(6, 2);
  EXPECT_EQ(OV_installDriver(), kErrModeUnavailable);
  EXPECT_TRUE(s.logged(" Warnning: OV_installDriver:Unsupported Windows system\n"));
  EXPECT_TRUE(setupCalled(usbInstallerCall()));
  EXPECT_FALSE(setupCalled("loadSystemLibrary newdev.dll"));
  EXPECT_EQ(s.readFile(kVirtualDisplayInf), asset(kVirtualDisplayInf));
}

// result is what OV_installDriver returns for a non-administrator on that version.
struct AdminCase {
  const char* name;
  int major;
  int minor;
  ResultCode result;
};

class AdminTest : public InstallerTest, public ::testing::WithParamInterface<AdminCase> {};

TEST_P(AdminTest, OnlyVistaAndSevenAskForAnAdministrator) {
  useWindows(GetParam().major, GetParam().minor);
  s.sim.setup.setAdmin(false);
  EXPECT_EQ(OV_installDriver(), GetParam().result);
  // The access-denied line must appear exactly when the result is kErrImageMissing, which the
  // instances give only for 6.1 and 6.0.
  EXPECT_EQ(s.logged(" Error: OV_installDriver:Access Denied. Administrator permissions are needed to use "
                     "the selected options.\n"),
            GetParam().result == kErrImageMissing);
}

INSTANTIATE_TEST_SUITE_P(Windows, AdminTest,
                         ::testing::Values(AdminCase{"Seven", 6, 1, kErrImageMissing},
                                           AdminCase{"Vista", 6, 0, kErrImageMissing},
                                           AdminCase{"XP", 5, 1, kOk}),
                         [](const auto& info) { return std::string(info.param.name); });

// infLine carries its surrounding newlines, so a match is a whole line of the file.
struct VersionCase {
  const char* name;
  int major;
  int minor;
  const char* infLine;  // the mirror line the file gets
  bool reboot;          // asked to restart in the log
};

class FullInstallTest : public InstallerTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(FullInstallTest, InstallsTheVirtualDisplayAndLeavesItsMirrorSettingOff) {
  const VersionCase& c = GetParam();
  useWindows(c.major, c.minor);
  EXPECT_EQ(OV_installDriver(), kOk);

  // Vista and Seven get MirrorDriver 1 in the INF and XP gets 0, yet the registry value ends up
  // zero on all three.
  EXPECT_NE(s.readFile(kVirtualDisplayInf).find(c.infLine), std::string::npos);
  EXPECT_EQ(DetectVirtualMonitor(), 1);
  const std::string settings = std::string(kDisplayClassKey) + "\\0000\\Settings";
  const auto mirror = s.sim.registry.value(kMachine, settings, "MirrorDriver");
  ASSERT_TRUE(mirror);
  // Four zero bytes, the data of a REG_DWORD holding 0.
  EXPECT_EQ(mirror->data, std::string(4, '\0')) << "switched off in the registry on every version";
  EXPECT_TRUE(s.logged(" Info: OV_installDriver:Driver installed successful\n"));
  EXPECT_EQ(s.logged(" Info: OV_installDriver:Please reboot your system\n"), c.reboot);
  EXPECT_TRUE(s.logged(" Info: InstallInf:Inf file: " + s.path(kVirtualDisplayInf) + " \n"));
  EXPECT_TRUE(setupCalled("loadSystemLibrary newdev.dll"));
  // These three checks require every device set, library and registry key the installer opened to
  // have been released.
  EXPECT_EQ(s.sim.setup.openSets(), 0u);
  EXPECT_EQ(s.sim.setup.loadedLibraries(), 0u);
  EXPECT_EQ(s.sim.registry.openKeys(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FullInstallTest,
    ::testing::Values(VersionCase{"Seven", 6, 1, "\nHKR,, MirrorDriver, %REG_DWORD%, 1\n", true},
                      VersionCase{"Vista", 6, 0, "\nHKR,, MirrorDriver, %REG_DWORD%, 1\n", true},
                      VersionCase{"XP", 5, 1, "\nHKR,, MirrorDriver, %REG_DWORD%, 0\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallerTest, ARestartTheDriverAsksForIsOffered) {
  // The sim's driver update reports that a restart is needed, and the installer must then call
  // promptReboot.
  s.sim.setup.setRebootRequired(true);
  EXPECT_EQ(OV_installDriver(), kOk);
  EXPECT_TRUE(setupCalled("promptReboot"));
}

TEST_F(InstallerTest, WithoutTheUpdateEntryNothingIsInstalled) {
  // Without the update export the installation fails, and the device check afterwards logs status
  // 0, problem 0 before the installer returns kErrNoVirtualAdapter.
  s.sim.setup.removeUpdateEntry();
  EXPECT_EQ(OV_installDriver(), kErrNoVirtualAdapter);
  EXPECT_TRUE(s.logged(" Error: InstallInf:UpdateDriverForPlugAndPlayDevices: 7f\n"));
  EXPECT_TRUE(s.logged(" Error: GetDevInfo Failed After Driver Installed\n"));
  EXPECT_TRUE(s.logged(" Error: GetDevStatus:SetupDiGetDeviceInfoListDetail: 103\n"))
      << "the last error is the search's end";
  EXPECT_TRUE(s.logged(" Warnning: OV_installDriver:Driver installed Status: 0, problem: 0\n"));
  // newdev.dll must be freed on this failure path too.
  EXPECT_EQ(s.sim.setup.loadedLibraries(), 0u) << "released on the failure path";
}

TEST_F(InstallerTest, AMissingInstallationFileFailsBothItsStepsAndTheResult) {
  // With the INF gone, FixInfFile and InstallInf both fail, yet the result is
  // kErrNoVirtualAdapter, not a separate error.
  std::remove(s.path(kVirtualDisplayInf).c_str());
  EXPECT_EQ(OV_installDriver(), kErrNoVirtualAdapter);
  EXPECT_TRUE(s.logged(" Error: FixInfFile:Read INF File Failed\n"));
  EXPECT_TRUE(s.logged(" Warnning: OV_installDriver:cannot fix inf file.\n"));
  EXPECT_TRUE(s.logged(" Error: InstallInf:SetupDiGetINFClass: 2\n"));
}

// The driver update would ask for the disk (or, under Wine, retry for ever):
// a missing driver file stops the installation before any device is made.
TEST_F(InstallerTest, AMissingDriverFileStopsTheInstallationBeforeTheDevice) {
  // The log must name the removed file, and neither device creation nor the driver update may run.
  std::remove(s.path("VeldspanMP.sys").c_str());
  EXPECT_EQ(OV_installDriver(), kErrNoVirtualAdapter);
  EXPECT_TRUE(s.logged(" Error: InstallInf:Driver file missing: " + s.path("VeldspanMP.sys") + "\n"));
  EXPECT_FALSE(s.logged("Driver file missing: " + s.path("Veldspan.dll")));
  EXPECT_FALSE(setupCalled("createDeviceInfo"));
  EXPECT_FALSE(setupCalled("updateDriver"));
  EXPECT_EQ(s.sim.setup.loadedLibraries(), 0u);
}

TEST_F(InstallerTest, TheDriverUpdateRefusesAMissingDriverFile) {
  std::remove(s.path("Veldspan.dll").c_str());
  // Calls the sim's update entry directly to show it fails with file-not-found when a driver file
  // is missing, the case the installer's own file check stops before.
  const LibraryHandle newdev = s.sim.setup.loadSystemLibrary("newdev.dll");
  const UpdateDriverEntry update = s.sim.setup.findUpdateDriverEntry(newdev, "UpdateDriverForPlugAndPlayDevicesW");
  ASSERT_TRUE(update);
  bool reboot = false;
  EXPECT_FALSE(update("Veldspan", s.path(kVirtualDisplayInf), 0, reboot));
  EXPECT_EQ(s.sim.setup.lastError(), kErrorFileNotFound);
  // Releases the library loaded above.
  s.sim.setup.freeLibrary(newdev);
}

TEST_F(InstallerTest, ARegisteredDeviceWithoutItsDriverReportsItsProblem) {
  // The update fails with no-driver-selected after the device is registered. The log shows the
  // update's return of 0, then status 400 and problem 1c from the device check.
  s.sim.setup.fail("updateDriver", SimSetupServices::kErrorNoDriverSelected);
  EXPECT_EQ(OV_installDriver(), kErrNoVirtualAdapter);
  EXPECT_TRUE(s.logged(" Info: InstallInf:Success pfnUpdateDriverForPlugAndPlayDevices ret = 0.\n"));
  EXPECT_TRUE(s.logged(" Warnning: OV_installDriver:Driver installed Status: 400, problem: 1c\n"));
}

// A first attempt registered the device but its driver update failed: the
// device is present with a problem, and no adapter exists.
class RetriedInstallTest : public InstallerTest {
 protected:
  // The constructor runs the failed first attempt, so each test of this class starts with a
  // registered device whose driver is missing.
  RetriedInstallTest() {
    s.sim.setup.fail("updateDriver", SimSetupServices::kErrorNoDriverSelected);
    EXPECT_EQ(OV_installDriver(), kErrNoVirtualAdapter);
  }
  // Counts devices whose hardware ids are exactly the single id "Veldspan".
  std::size_t virtualDisplays() {
    std::size_t n = 0;
    for (const auto& [id, d] : s.sim.setup.devices()) n += d.hardwareIds == std::vector<std::string>{"Veldspan"};
    return n;
  }
};

// A second run must see the problem device and try to update it, not report it as installed.
TEST_F(RetriedInstallTest, ABrokenDeviceIsNotTakenForAnInstalledOne) {
  EXPECT_EQ(OV_installDriver(), kErrNoVirtualAdapter);
  EXPECT_FALSE(s.logged("Driver already installed"));
  EXPECT_TRUE(s.logged(" Warnning: OV_installDriver:Driver present but not working, updating it\n"));
}

TEST_F(RetriedInstallTest, ABrokenDeviceGetsItsDriverWithoutASecondDevice) {
  // With the update working again, the retry installs onto the existing device instead of creating
  // a second one.
  s.sim.setup.heal("updateDriver");
  EXPECT_EQ(OV_installDriver(), kOk);
  EXPECT_EQ(virtualDisplays(), 1u);
  EXPECT_EQ(DetectVirtualMonitor(), 1);
  EXPECT_TRUE(s.logged(" Info: UpdateInfDriver:Success pfnUpdateDriverForPlugAndPlayDevices ret = 1.\n"));
  EXPECT_EQ(s.sim.setup.openSets(), 0u);
  EXPECT_EQ(s.sim.setup.loadedLibraries(), 0u);

  // A third run now finds a working device and leaves it alone.
  EXPECT_EQ(OV_installDriver(), kOk) << "now installed and working";
  EXPECT_TRUE(s.logged(" Warnning: OV_installDriver:Driver already installed\n"));
}

struct InfCase {
  const char* name;
  // from is replaced by to at every occurrence in the shipped INF.
  const char* from;  // replaced in the shipped file
  const char* to;
  ResultCode result;
};
void PrintTo(const InfCase& c, std::ostream* os) { *os << c.name; }

class InfModelsTest : public InstallerTest, public ::testing::WithParamInterface<InfCase> {};

// The setup services install a file only for an id its models section names;
// a line elsewhere that ends in the id does not count.
TEST_P(InfModelsTest, TheDriverGoesOnlyToAnIdTheModelsNameForThisProcessor) {
  const InfCase& c = GetParam();
  std::string inf = asset(kVirtualDisplayInf);
  const std::string from = c.from;
  // An empty from skips the loop, so the Shipped case keeps the file unchanged. Each search
  // resumes one byte after the last match.
  for (auto at = inf.find(from); !from.empty() && at != std::string::npos; at = inf.find(from, at + 1)) {
    inf.replace(at, from.size(), c.to);
  }
  s.writeFile(kVirtualDisplayInf, inf);
  EXPECT_EQ(OV_installDriver(), c.result);
  // DetectVirtualMonitor must find the display exactly when the installation succeeded.
  EXPECT_EQ(DetectVirtualMonitor(), c.result == kOk ? 1 : 0);
}

// AnotherId changes the id the models line names. OnlyFor32Bit and Undecorated drop the NTamd64
// decoration. In all three, the installation fails with kErrNoVirtualAdapter.
INSTANTIATE_TEST_SUITE_P(
    Files, InfModelsTest,
    ::testing::Values(InfCase{"Shipped", "", "", kOk},  // our Veldspan.inf as it is
                      InfCase{"AnotherId", "Veldspan_Install, Veldspan\n", "Veldspan_Install, Otherspan\n",
                              kErrNoVirtualAdapter},
                      InfCase{"OnlyFor32Bit", "Kelvaro, NTx86, NTamd64", "Kelvaro, NTx86", kErrNoVirtualAdapter},
                      InfCase{"Undecorated", "Kelvaro, NTx86, NTamd64", "Kelvaro", kErrNoVirtualAdapter}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
