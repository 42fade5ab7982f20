#pragma once

#include "platform/setup_services.h"

// Linux has no device setup services and no driver to install: the program
// checks the panel's access rights instead. Every service fails as not
// supported and finds nothing; the two facts about the machine are true.
class NoDriverSetupServices : public SetupServices {
 public:
  std::uint32_t lastError() override { return kErrorNotSupported; }
  DeviceInfoSet presentDevices() override { return 0; }
  bool enumDeviceInfo(DeviceInfoSet, std::uint32_t, DeviceInfoData&) override { return false; }
  bool deviceProperty(DeviceInfoSet, const DeviceInfoData&, DeviceProperty, std::uint32_t,
                      std::vector<std::string>&) override {
    return false;
  }
  void destroyDeviceInfoList(DeviceInfoSet) override {}
  bool deviceInfoListMachine(DeviceInfoSet, MachineHandle&) override { return false; }
  bool devNodeStatus(DeviceInstance, MachineHandle, std::uint32_t&, std::uint32_t&) override {
    return false;
  }
  bool infClass(const std::string&, Guid&, std::string&) override { return false; }
  DeviceInfoSet createDeviceInfoList(const Guid&) override { return 0; }
  bool createDeviceInfo(DeviceInfoSet, const std::string&, const Guid&, DeviceInfoData&) override {
    return false;
  }
  bool setHardwareIds(DeviceInfoSet, const DeviceInfoData&,
                      const std::vector<std::string>&) override {
    return false;
  }
  bool registerDevice(DeviceInfoSet, const DeviceInfoData&) override { return false; }
  void promptReboot() override {}
  LibraryHandle loadSystemLibrary(const std::string&) override { return 0; }
  UpdateDriverEntry findUpdateDriverEntry(LibraryHandle, const std::string&) override { return {}; }
  void freeLibrary(LibraryHandle) override {}
  void installUsbDriver(WindowHandle, const std::string&) override {}
  bool isUserAnAdmin() override;
  std::uint16_t nativeProcessorArchitecture() override;

 private:
  static constexpr std::uint32_t kErrorNotSupported = 50;
};
