/*
 * Checks the device setup wrapper against the system: machine facts, reading an INF file's class,
 * creating and registering a root device with a hardware id, enumerating present devices, and
 * finding the driver update entry in newdev.dll. Failures are checked through lastError, which
 * must hold the error code of the call that failed. Device lists from createDeviceInfoList or
 * presentDevices are returned with destroyDeviceInfoList. A library from loadSystemLibrary is
 * returned with freeLibrary.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/win32/win32_files.h"
#include "platform/win32/win32_setup_services.h"

namespace {

constexpr std::uint32_t kErrorModNotFound = 126;

// The display setup class that Veldspan.inf names.
constexpr Guid kDisplayClass{0x4D36E968, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

TEST(Win32SetupServices, MachineFacts) {
  Win32SetupServices setup;
  EXPECT_EQ(setup.nativeProcessorArchitecture(), kArchitectureAmd64);
  EXPECT_TRUE(setup.isUserAnAdmin());  // Wine runs every program elevated
}

// The full path of a file beside the test program.
std::string besideProgram(const char* name) {
  const std::string path = Win32Files().modulePath();
  // Keeps the program's path up to and including its last backslash, then appends the name.
  return path.substr(0, path.rfind('\\') + 1) + name;
}

TEST(Win32SetupServices, ReadsTheClassOfOurInstallationFile) {
  Win32SetupServices setup;
  Guid guid;
  std::string name;
  ASSERT_TRUE(setup.infClass(besideProgram("Veldspan.inf"), guid, name));
  EXPECT_EQ(guid, kDisplayClass);
  EXPECT_EQ(name, "Display");
  // A missing file makes infClass fail and leaves a nonzero error code behind.
  EXPECT_FALSE(setup.infClass(besideProgram("missing.inf"), guid, name));
  EXPECT_NE(setup.lastError(), 0u);
}

TEST(Win32SetupServices, CreatesAndRegistersARootDeviceWithItsHardwareId) {
  Win32SetupServices setup;
  const DeviceInfoSet set = setup.createDeviceInfoList(kDisplayClass);
  ASSERT_NE(set, 0u);
  DeviceInfoData device;
  ASSERT_TRUE(setup.createDeviceInfo(set, "Display", kDisplayClass, device));
  EXPECT_EQ(device.classGuid, kDisplayClass);
  // The hardware id list is written as a single entry, then read back as one below.
  ASSERT_TRUE(setup.setHardwareIds(set, device, {"Veldspan"}));
  std::vector<std::string> ids;
  ASSERT_TRUE(setup.deviceProperty(set, device, DeviceProperty::HardwareId, 256, ids));
  EXPECT_EQ(ids, std::vector<std::string>{"Veldspan"});
  // "Veldspan" with two NULs is 20 bytes in UTF-16.
  EXPECT_FALSE(setup.deviceProperty(set, device, DeviceProperty::HardwareId, 8, ids));
  EXPECT_EQ(setup.lastError(), kErrorInsufficientBuffer);
  ASSERT_TRUE(setup.registerDevice(set, device));
  // Starts at 1, so the 0 checked below can only have come from the call.
  MachineHandle machine = 1;
  ASSERT_TRUE(setup.deviceInfoListMachine(set, machine));
  EXPECT_EQ(machine, 0u);  // the local machine
  setup.destroyDeviceInfoList(set);
}

TEST(Win32SetupServices, EnumeratesPresentDevicesToTheEnd) {
  Win32SetupServices setup;
  const DeviceInfoSet set = setup.presentDevices();
  ASSERT_NE(set, 0u);
  DeviceInfoData device;
  std::uint32_t count = 0;
  // enumDeviceInfo fails once the index passes the last device, and that failure must carry the
  // no-more-items code.
  while (setup.enumDeviceInfo(set, count, device)) {
    std::vector<std::string> className;
    // A device may lack a class property. Only when it has one must it be a single string.
    if (setup.deviceProperty(set, device, DeviceProperty::Class, 256, className)) {
      EXPECT_EQ(className.size(), 1u);
    }
    ++count;
  }
  EXPECT_EQ(setup.lastError(), kErrorNoMoreItems);
  setup.destroyDeviceInfoList(set);
}

TEST(Win32SetupServices, FindsTheDriverUpdateEntryInTheSystemsNewdev) {
  Win32SetupServices setup;
  const LibraryHandle newdev = setup.loadSystemLibrary("newdev.dll");
  ASSERT_NE(newdev, 0u);
  // The entry is looked up by name in the library just loaded, and an unknown name fails with the
  // procedure-not-found code.
  EXPECT_TRUE(setup.findUpdateDriverEntry(newdev, "UpdateDriverForPlugAndPlayDevicesW"));
  EXPECT_FALSE(setup.findUpdateDriverEntry(newdev, "NoSuchEntry"));
  EXPECT_EQ(setup.lastError(), kErrorProcNotFound);
  setup.freeLibrary(newdev);
  // Only the system directory is searched: a library beside the program
  // (a copy of the emulated panel) is not found.
  EXPECT_EQ(setup.loadSystemLibrary("planted.dll"), 0u);
  EXPECT_EQ(setup.lastError(), kErrorModNotFound);
}

}  // namespace
