/*
 * Declares the Win32 backend of SetupServices. Its overrides hand out opaque handles that later
 * calls take back. A DeviceInfoSet from presentDevices or createDeviceInfoList feeds the
 * enumerating, property, creating and registering calls and ends in destroyDeviceInfoList. A
 * LibraryHandle from loadSystemLibrary feeds findUpdateDriverEntry and ends in freeLibrary.
 */
#pragma once

#include "platform/setup_services.h"

// The setup services of SetupAPI, the configuration manager and newdev; the
// USB driver's installer is libusb-win32's own entry in libusb0.dll.
class Win32SetupServices : public SetupServices {
 public:
  std::uint32_t lastError() override { return lastError_; }
  DeviceInfoSet presentDevices() override;
  bool enumDeviceInfo(DeviceInfoSet set, std::uint32_t index, DeviceInfoData& out) override;
  bool deviceProperty(DeviceInfoSet set, const DeviceInfoData& device, DeviceProperty property,
                      std::uint32_t bufferBytes, std::vector<std::string>& out) override;
  void destroyDeviceInfoList(DeviceInfoSet set) override;
  bool deviceInfoListMachine(DeviceInfoSet set, MachineHandle& machine) override;
  bool devNodeStatus(DeviceInstance device, MachineHandle machine, std::uint32_t& status,
                     std::uint32_t& problem) override;
  bool infClass(const std::string& infPath, Guid& classGuid, std::string& className) override;
  DeviceInfoSet createDeviceInfoList(const Guid& classGuid) override;
  bool createDeviceInfo(DeviceInfoSet set, const std::string& className, const Guid& classGuid,
                        DeviceInfoData& out) override;
  bool setHardwareIds(DeviceInfoSet set, const DeviceInfoData& device,
                      const std::vector<std::string>& hardwareIds) override;
  bool registerDevice(DeviceInfoSet set, const DeviceInfoData& device) override;
  void promptReboot() override;
  LibraryHandle loadSystemLibrary(const std::string& name) override;
  UpdateDriverEntry findUpdateDriverEntry(LibraryHandle library, const std::string& name) override;
  void freeLibrary(LibraryHandle library) override;
  void installUsbDriver(WindowHandle window, const std::string& commandLine) override;
  bool isUserAnAdmin() override;
  std::uint16_t nativeProcessorArchitecture() override;

 private:
  // Keeps the reason of a failed call; returns false for the caller to pass on.
  bool failed();

  // Starts at 0 and is read out through lastError(); the private failed() is the declared means by
  // which a failing override records its code here.
  std::uint32_t lastError_ = 0;
};
