/*
 * Looks for a present device by one setup property, either by its class name or by a prefix of its
 * hardware id. Devices are read in enumeration order, and the first whose property matches wins.
 * On a match the set holding that device is returned, and the caller must destroy it. Without a
 * match the set is destroyed here and 0 returned.
 */
#include <string>
#include <vector>

#include "install/driver_installer.h"
#include "install/text_compare.h"
#include "platform/platform.h"

namespace {

constexpr const char* kUsbDriverClass = "libusb-win32 devices";
// The first property buffer; it doubles whenever a property does not fit.
constexpr std::uint32_t kFirstPropertyBufferBytes = 8092;

// The set of present devices holding the first one whose property matches,
// or 0.
template <typename Match>
DeviceInfoSet findPresentDevice(DeviceProperty property, Match match, DeviceInfoData& out) {
  SetupServices& setup = *platform().setup;
  const DeviceInfoSet set = setup.presentDevices();
  if (set == 0) return 0;
  // Once doubled for one device, the larger buffer size is kept for every later device.
  std::uint32_t bufferBytes = kFirstPropertyBufferBytes;
  DeviceInfoData device;
  for (std::uint32_t i = 0; setup.enumDeviceInfo(set, i, device); ++i) {
    std::vector<std::string> value;
    bool read = setup.deviceProperty(set, device, property, bufferBytes, value);
    // The read is retried only while the buffer is too small. Any other failure skips the device.
    while (!read && setup.lastError() == kErrorInsufficientBuffer) {
      bufferBytes *= 2;
      read = setup.deviceProperty(set, device, property, bufferBytes, value);
    }
    if (read && match(value)) {
      out = device;
      return set;
    }
  }
  setup.destroyDeviceInfoList(set);
  return 0;
}

}  // namespace

DeviceInfoSet GetDevInfoFromClass(DeviceInfoData& device) {
  return findPresentDevice(
      DeviceProperty::Class,
      [](const std::vector<std::string>& v) { return !v.empty() && EqualsIgnoringCase(v[0], kUsbDriverClass); },
      device);
}

DeviceInfoSet GetDevInfoFromDeviceId(DeviceInfoData& device) {
  // The hardware id is matched as a case-sensitive prefix of the device's first hardware id.
  const std::string_view id = kVirtualDisplayHardwareId;
  return findPresentDevice(
      DeviceProperty::HardwareId,
      [id](const std::vector<std::string>& v) { return !v.empty() && v[0].starts_with(id); }, device);
}
