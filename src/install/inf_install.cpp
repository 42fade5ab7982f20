#include <string>

#include "common/app_directory.h"
#include "install/driver_installer.h"
#include "install/scoped_setup.h"
#include "log/log.h"
#include "platform/platform.h"

namespace {

constexpr const char* kName = "InstallInf";
constexpr const char* kNewdev = "newdev.dll";
constexpr const char* kUpdateEntry = "UpdateDriverForPlugAndPlayDevicesW";
constexpr int kFailed = -1;

int failed(const char* format) {
  LogError(format, kName, platform().setup->lastError());
  return kFailed;
}

}  // namespace

int InstallInf() {
  SetupServices& setup = *platform().setup;
  const std::string path = AppFilePath(kVirtualDisplayInf);
  LogInfo("%s:Inf file: %s \n", kName, path.c_str());

  // Looked up now, from the system directory only.
  ScopedLibrary newdev(setup.loadSystemLibrary(kNewdev));
  if (newdev.get() == 0) return failed("%s:newdev.dll: %x\n");
  const UpdateDriverEntry updateDriver = setup.findUpdateDriverEntry(newdev.get(), kUpdateEntry);
  if (!updateDriver) return failed("%s:UpdateDriverForPlugAndPlayDevices: %x\n");

  Guid classGuid;
  std::string className;
  if (!setup.infClass(path, classGuid, className)) return failed("%s:SetupDiGetINFClass: %x\n");
  LogInfo("%s:Success SetupDiGetINFClass\n", kName);
  ScopedDeviceInfoSet list(setup.createDeviceInfoList(classGuid));
  if (list.get() == 0) return failed("%s:SetupDiCreateDeviceInfoList: %x\n");
  LogInfo("%s:Success SetupDiCreateDeviceInfoList\n", kName);
  DeviceInfoData device;
  if (!setup.createDeviceInfo(list.get(), className, classGuid, device)) {
    return failed("%s:SetupDiCreateDeviceInfo: %x\n");
  }
  LogInfo("%s:Success SetupDiCreateDeviceInfo\n", kName);
  if (!setup.setHardwareIds(list.get(), device, {kVirtualDisplayHardwareId})) {
    return failed("%s:SetupDiSetDeviceRegistryProperty: %x\n");
  }
  LogInfo("%s:Success SetupDiSetDeviceRegistryProperty\n", kName);
  if (!setup.registerDevice(list.get(), device)) return failed("%s:SetupDiCallClassInstaller: %x\n");
  LogInfo("%s:Success SetupDiCallClassInstaller\n", kName);

  bool reboot = false;
  const bool updated = updateDriver(kVirtualDisplayHardwareId, path, 0, reboot);
  if (reboot) setup.promptReboot();
  LogInfo("%s:Success pfnUpdateDriverForPlugAndPlayDevices ret = %d.\n", kName, updated ? 1 : 0);
  return 0;
}
