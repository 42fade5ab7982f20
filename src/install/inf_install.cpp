/*
 * Installs the virtual display's driver from the INF beside the program. InstallInf first creates
 * a root device for it, while UpdateInfDriver uses the devices already present. Both first load
 * newdev.dll from the system directory, look up its driver-update entry and check the driver
 * files. Then they call the entry with the hardware id and prompt for a reboot when it reports
 * one. InstallInf also reads the INF's class, creates a device of that class, gives it the
 * hardware id and registers it, so the update finds it. Failures log the last setup error and
 * return -1. The update's own outcome is only logged.
 */
#include <string>

#include "common/app_directory.h"
#include "install/driver_installer.h"
#include "install/scoped_setup.h"
#include "log/log.h"
#include "platform/platform.h"

namespace {

constexpr const char* kName = "InstallInf";
constexpr const char* kUpdateName = "UpdateInfDriver";
constexpr const char* kNewdev = "newdev.dll";
constexpr const char* kUpdateEntry = "UpdateDriverForPlugAndPlayDevicesW";
constexpr int kFailed = -1;

// The format takes the routine's name and then the last setup error in hex.
int failed(const char* format, const char* name = kName) {
  LogError(format, name, platform().setup->lastError());
  return kFailed;
}

// The driver-update entry of newdev, looked up now from the system directory
// only; empty (logged) when the library or the entry is missing.
UpdateDriverEntry updateEntry(const ScopedLibrary& newdev, const char* name) {
  if (newdev.get() == 0) {
    failed("%s:newdev.dll: %x\n", name);
    return {};
  }
  UpdateDriverEntry entry = platform().setup->findUpdateDriverEntry(newdev.get(), kUpdateEntry);
  if (!entry) failed("%s:UpdateDriverForPlugAndPlayDevices: %x\n", name);
  return entry;
}

// Installs the file's driver on every present device with the hardware id;
// its outcome is logged only.
void updateDevices(const UpdateDriverEntry& updateDriver, const std::string& path,
                   const char* name) {
  bool reboot = false;
  // The call passes flags of 0, and the entry reports through reboot whether a restart is needed.
  const bool updated = updateDriver(kVirtualDisplayHardwareId, path, 0, reboot);
  if (reboot) platform().setup->promptReboot();
  LogInfo("%s:Success pfnUpdateDriverForPlugAndPlayDevices ret = %d.\n", name, updated ? 1 : 0);
}

std::string infPath(const char* name) {
  const std::string path = AppFilePath(kVirtualDisplayInf);
  LogInfo("%s:Inf file: %s \n", name, path.c_str());
  return path;
}

}  // namespace

int InstallInf() {
  SetupServices& setup = *platform().setup;
  const std::string path = infPath(kName);
  // The library stays loaded until the routine returns, for as long as its entry may still be
  // called.
  ScopedLibrary newdev(setup.loadSystemLibrary(kNewdev));
  const UpdateDriverEntry updateDriver = updateEntry(newdev, kName);
  if (!updateDriver) return kFailed;

  Guid classGuid;
  std::string className;
  if (!setup.infClass(path, classGuid, className)) return failed("%s:SetupDiGetINFClass: %x\n");
  LogInfo("%s:Success SetupDiGetINFClass\n", kName);
  // The files are checked before the device list is made, so a missing file leaves no new device
  // behind.
  if (!DriverFilesPresent(kName)) return kFailed;
  ScopedDeviceInfoSet list(setup.createDeviceInfoList(classGuid));
  if (list.get() == 0) return failed("%s:SetupDiCreateDeviceInfoList: %x\n");
  LogInfo("%s:Success SetupDiCreateDeviceInfoList\n", kName);
  DeviceInfoData device;
  if (!setup.createDeviceInfo(list.get(), className, classGuid, device)) {
    return failed("%s:SetupDiCreateDeviceInfo: %x\n");
  }
  LogInfo("%s:Success SetupDiCreateDeviceInfo\n", kName);
  // The device gets its hardware id before it is registered. This is the id the update call below
  // looks for.
  if (!setup.setHardwareIds(list.get(), device, {kVirtualDisplayHardwareId})) {
    return failed("%s:SetupDiSetDeviceRegistryProperty: %x\n");
  }
  LogInfo("%s:Success SetupDiSetDeviceRegistryProperty\n", kName);
  if (!setup.registerDevice(list.get(), device)) return failed("%s:SetupDiCallClassInstaller: %x\n");
  LogInfo("%s:Success SetupDiCallClassInstaller\n", kName);

  updateDevices(updateDriver, path, kName);
  // Once the device is registered, 0 is returned whatever the update call reported.
  return 0;
}

int UpdateInfDriver() {
  const std::string path = infPath(kUpdateName);
  ScopedLibrary newdev(platform().setup->loadSystemLibrary(kNewdev));
  const UpdateDriverEntry updateDriver = updateEntry(newdev, kUpdateName);
  // The driver files are checked only once the entry has been found.
  if (!updateDriver || !DriverFilesPresent(kUpdateName)) return kFailed;
  updateDevices(updateDriver, path, kUpdateName);
  return 0;
}
