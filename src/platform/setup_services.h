#pragma once

// The platform's device setup services, as the driver installer needs them:
// sets of device information, root-enumerated devices, the class installer,
// the driver-update entry of a system library, device node status, the
// installer of the USB driver, and two facts about the machine. Failing calls
// leave their reason in lastError(), as the platform does. UI thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/guid.h"
#include "common/handles.h"

using DeviceInfoSet = std::uintptr_t;  // 0 means none
using DeviceInstance = std::uint32_t;  // a device node
using MachineHandle = std::uintptr_t;  // 0 is the local machine
using LibraryHandle = std::uintptr_t;  // 0 means none

// A member of a device information set.
struct DeviceInfoData {
  Guid classGuid;
  DeviceInstance devInst = 0;
};

enum class DeviceProperty : std::uint32_t { HardwareId = 1, Class = 7 };

// Error codes the installer tells apart.
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorInsufficientBuffer = 122;
inline constexpr std::uint32_t kErrorProcNotFound = 127;
inline constexpr std::uint32_t kErrorNoMoreItems = 259;

// Processor architectures of 64-bit Windows.
inline constexpr std::uint16_t kArchitectureAmd64 = 9;
inline constexpr std::uint16_t kArchitectureIa64 = 6;

// The driver-update entry: installs the driver of `infPath` on every present
// device with this hardware id; sets `rebootRequired` when the change needs a
// restart. False on failure.
using UpdateDriverEntry = std::function<bool(const std::string& hardwareId,
                                             const std::string& infPath, std::uint32_t flags,
                                             bool& rebootRequired)>;

class SetupServices {
 public:
  virtual ~SetupServices() = default;

  // The reason of the last failed call.
  virtual std::uint32_t lastError() = 0;

  // Every present device of every class; 0 on failure.
  virtual DeviceInfoSet presentDevices() = 0;
  // The member at `index`; false past the last (kErrorNoMoreItems).
  virtual bool enumDeviceInfo(DeviceInfoSet set, std::uint32_t index, DeviceInfoData& out) = 0;
  // A text property into a buffer of `bufferBytes`: one text for Class, the
  // list for HardwareId. Fails with kErrorInsufficientBuffer when the property
  // as stored (UTF-16 with its terminators) does not fit.
  virtual bool deviceProperty(DeviceInfoSet set, const DeviceInfoData& device,
                              DeviceProperty property, std::uint32_t bufferBytes,
                              std::vector<std::string>& out) = 0;
  virtual void destroyDeviceInfoList(DeviceInfoSet set) = 0;
  // The machine a set belongs to.
  virtual bool deviceInfoListMachine(DeviceInfoSet set, MachineHandle& machine) = 0;
  // The device node's status and problem number.
  virtual bool devNodeStatus(DeviceInstance device, MachineHandle machine, std::uint32_t& status,
                             std::uint32_t& problem) = 0;

  // The setup class an installation file names.
  virtual bool infClass(const std::string& infPath, Guid& classGuid, std::string& className) = 0;
  // An empty set for devices of this class; 0 on failure.
  virtual DeviceInfoSet createDeviceInfoList(const Guid& classGuid) = 0;
  // A new device of the class in the set, with an instance id the platform
  // makes up for a root-enumerated device.
  virtual bool createDeviceInfo(DeviceInfoSet set, const std::string& className,
                                const Guid& classGuid, DeviceInfoData& out) = 0;
  virtual bool setHardwareIds(DeviceInfoSet set, const DeviceInfoData& device,
                              const std::vector<std::string>& hardwareIds) = 0;
  // The class installer's registration: the device node exists from now on.
  virtual bool registerDevice(DeviceInfoSet set, const DeviceInfoData& device) = 0;
  // Asks the user to restart the machine.
  virtual void promptReboot() = 0;

  // Loads a library of the system directory, never one found on the search
  // path; 0 on failure.
  virtual LibraryHandle loadSystemLibrary(const std::string& name) = 0;
  // The library's driver-update entry of this name; empty when it has none.
  virtual UpdateDriverEntry findUpdateDriverEntry(LibraryHandle library,
                                                  const std::string& name) = 0;
  virtual void freeLibrary(LibraryHandle library) = 0;

  // The USB driver's own installer, with its command line, on behalf of
  // `window`; what it does is its own business.
  virtual void installUsbDriver(WindowHandle window, const std::string& commandLine) = 0;

  virtual bool isUserAnAdmin() = 0;
  virtual std::uint16_t nativeProcessorArchitecture() = 0;
};
