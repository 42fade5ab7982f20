#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/setup_services.h"
#include "platform/sim/sim_displays.h"
#include "platform/sim/sim_registry.h"

// The machine's devices in memory and what installing a driver does to it.
// Sets hold snapshots of devices; a device made in a set exists once the class
// installer has registered it, without a driver. The driver-update entry of
// "newdev.dll" reads the installation file: when a model line of the models
// section its manufacturer names for this processor lists the hardware id, the
// devices with that id get their driver, which leaves behind what the platform
// leaves: a driver key under the setup class key (MatchingDeviceId, and the
// file's "MirrorDriver" setting under Settings), an entry under the video key
// naming the file's service, and the display adapter with the hardware id as
// its DeviceID. It refuses (file not found) when a driver file that the
// file's source-file sections list is missing beside it, where the platform
// would ask for the disk. Any call can be made to fail. Every call is recorded.
class SimSetupServices : public SetupServices {
 public:
  struct Device {
    DeviceInstance devInst = 0;
    Guid classGuid;
    std::string className;
    std::vector<std::string> hardwareIds;
    bool present = false;
    std::uint32_t status = 0;
    std::uint32_t problem = 0;
  };

  static constexpr const char* kClassRoot = "SYSTEM\\CurrentControlSet\\Control\\Class";
  static constexpr const char* kVideoKey = "SYSTEM\\CurrentControlSet\\Control\\Video";
  static constexpr const char* kNewdev = "newdev.dll";
  static constexpr const char* kUpdateEntry = "UpdateDriverForPlugAndPlayDevicesW";
  static constexpr std::uint32_t kStatusStarted = 0x0180200A;
  static constexpr std::uint32_t kErrorNoSuchDevinst = 0xE000020B;
  static constexpr std::uint32_t kErrorNoDriverSelected = 0xE0000203;

  SimSetupServices(SimRegistry& registry, SimDisplays& displays);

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
  bool isUserAnAdmin() override { return admin_; }
  std::uint16_t nativeProcessorArchitecture() override { return architecture_; }

  // A present device, started with its driver.
  DeviceInstance addDevice(const std::string& className, const std::vector<std::string>& hardwareIds,
                           const Guid& classGuid = {});
  const std::map<DeviceInstance, Device>& devices() const { return devices_; }
  // Every later call of this name fails with `error`.
  void fail(const std::string& call, std::uint32_t error) { failing_[call] = error; }
  // Calls of this name work again.
  void heal(const std::string& call) { failing_.erase(call); }
  // The system directory lacks the library, or the library the entry.
  void removeLibrary(const std::string& name) { libraries_.erase(name); }
  void removeUpdateEntry() { entryPresent_ = false; }
  void setAdmin(bool admin) { admin_ = admin; }
  void setArchitecture(std::uint16_t a) { architecture_ = a; }
  void setRebootRequired(bool r) { rebootRequired_ = r; }
  // Sets and libraries still held.
  std::size_t openSets() const { return sets_.size(); }
  std::size_t loadedLibraries() const { return loaded_.size(); }
  const std::vector<std::string>& calls() const { return calls_; }

  static std::string guidText(const Guid& g);

 private:
  struct Set {
    std::vector<DeviceInstance> members;
  };
  // Records the call; false with lastError set when it is made to fail.
  bool enter(const std::string& call);
  bool failWith(std::uint32_t error);
  Device* member(DeviceInfoSet set, const DeviceInfoData& device);
  bool updateDriver(const std::string& hardwareId, const std::string& infPath, bool& reboot);
  void installDriver(Device& device, const std::string& inf);

  SimRegistry& registry_;
  SimDisplays& displays_;
  std::map<DeviceInstance, Device> devices_;
  std::map<DeviceInfoSet, Set> sets_;
  std::set<std::string> libraries_{kNewdev};
  std::map<LibraryHandle, std::string> loaded_;
  std::map<std::string, std::uint32_t> failing_;
  DeviceInstance nextDevice_ = 1;
  DeviceInfoSet nextSet_ = 0x100;
  LibraryHandle nextLibrary_ = 0x7000;
  std::uint32_t lastError_ = 0;
  bool entryPresent_ = true;
  bool admin_ = true;
  bool rebootRequired_ = false;
  std::uint16_t architecture_ = kArchitectureAmd64;
  std::vector<std::string> calls_;
};
