/*
 * Builds the panel's device descriptor and its one configuration bundle as packed records, and
 * turns a GET_DESCRIPTOR type and index into the bytes the host receives. descriptorBytes is the
 * path the control handler uses; it copies each record's memory image, so the bytes follow the
 * structs' field order and multi-byte fields keep the machine's own byte order.
 */
#include "usb_descriptors.h"

#include <cstring>

#include "device/panel_protocol.h"

namespace panelsim {
namespace {

constexpr std::uint16_t kUsb20 = 0x0200;
constexpr std::uint16_t kDeviceRelease = 0x0100;
constexpr std::uint8_t kSelfPowered = 0xC0;  // bit 7 is always set
// 50 units of 2 mA make the 100 mA of the name.
constexpr std::uint8_t kMaxPower100mA = 50;  // in units of 2 mA
constexpr std::uint8_t kDescriptorInterface = 4;
constexpr std::uint8_t kDescriptorEndpoint = 5;

template <typename T>
std::vector<std::uint8_t> bytesOf(const T& record) {
  std::vector<std::uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

// The address carries the direction in bit 7; bInterval is 0 for both bulk endpoints.
EndpointDescriptor bulkEndpoint(int address) {
  return {sizeof(EndpointDescriptor), kDescriptorEndpoint, static_cast<std::uint8_t>(address),
          kTransferBulk, kBulkMaxPacket, 0};
}

}  // namespace

DeviceDescriptor panelDeviceDescriptor(std::uint16_t vendorId, std::uint16_t productId) {
  return {sizeof(DeviceDescriptor), kDescriptorDevice, kUsb20, 0, 0, 0, kControlMaxPacket,
          vendorId, productId, kDeviceRelease, 0, 0, 0, 1};
}

ConfigurationBundle panelConfiguration() {
  // wTotalLength is the whole 32-byte bundle, so a host that first reads only the 9-byte
  // configuration header learns how much to ask for next.
  return {
      {sizeof(ConfigurationDescriptor), kDescriptorConfiguration, sizeof(ConfigurationBundle), 1,
       panel::kConfiguration, 0, kSelfPowered, kMaxPower100mA},
      {sizeof(InterfaceDescriptor), kDescriptorInterface, panel::kInterface, 0, 2, kClassVendor,
       0, 0, 0},
      bulkEndpoint(panel::kEndpointOut),
      bulkEndpoint(panel::kEndpointIn),
  };
}

std::vector<std::uint8_t> descriptorBytes(std::uint8_t type, std::uint8_t index,
                                          std::uint16_t vendorId, std::uint16_t productId) {
  // With one configuration and no strings, index 0 is the only index that exists for either type.
  if (type == kDescriptorDevice && index == 0) {
    return bytesOf(panelDeviceDescriptor(vendorId, productId));
  }
  if (type == kDescriptorConfiguration && index == 0) return bytesOf(panelConfiguration());
  return {};  // no strings, no other speed's configuration
}

}  // namespace panelsim
