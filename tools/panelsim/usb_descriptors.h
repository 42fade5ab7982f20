#pragma once

// The panel's USB descriptors as a host reads them: one configuration with one
// vendor-specific interface and its two bulk endpoints, at high speed.

#include <cstdint>
#include <vector>

namespace panelsim {

#pragma pack(push, 1)
struct DeviceDescriptor {
  std::uint8_t bLength;
  std::uint8_t bDescriptorType;
  std::uint16_t bcdUSB;
  std::uint8_t bDeviceClass;
  std::uint8_t bDeviceSubClass;
  std::uint8_t bDeviceProtocol;
  std::uint8_t bMaxPacketSize0;
  std::uint16_t idVendor;
  std::uint16_t idProduct;
  std::uint16_t bcdDevice;
  std::uint8_t iManufacturer;
  std::uint8_t iProduct;
  std::uint8_t iSerialNumber;
  std::uint8_t bNumConfigurations;
};

struct ConfigurationDescriptor {
  std::uint8_t bLength;
  std::uint8_t bDescriptorType;
  std::uint16_t wTotalLength;
  std::uint8_t bNumInterfaces;
  std::uint8_t bConfigurationValue;
  std::uint8_t iConfiguration;
  std::uint8_t bmAttributes;
  std::uint8_t bMaxPower;
};

struct InterfaceDescriptor {
  std::uint8_t bLength;
  std::uint8_t bDescriptorType;
  std::uint8_t bInterfaceNumber;
  std::uint8_t bAlternateSetting;
  std::uint8_t bNumEndpoints;
  std::uint8_t bInterfaceClass;
  std::uint8_t bInterfaceSubClass;
  std::uint8_t bInterfaceProtocol;
  std::uint8_t iInterface;
};

struct EndpointDescriptor {
  std::uint8_t bLength;
  std::uint8_t bDescriptorType;
  std::uint8_t bEndpointAddress;
  std::uint8_t bmAttributes;
  std::uint16_t wMaxPacketSize;
  std::uint8_t bInterval;
};

// What GET_DESCRIPTOR(CONFIGURATION) returns: everything below it in one piece.
struct ConfigurationBundle {
  ConfigurationDescriptor configuration;
  InterfaceDescriptor interface;
  EndpointDescriptor out;
  EndpointDescriptor in;
};
#pragma pack(pop)

static_assert(sizeof(DeviceDescriptor) == 18);
static_assert(sizeof(ConfigurationDescriptor) == 9);
static_assert(sizeof(InterfaceDescriptor) == 9);
static_assert(sizeof(EndpointDescriptor) == 7);
static_assert(sizeof(ConfigurationBundle) == 32);

inline constexpr std::uint8_t kDescriptorDevice = 1;
inline constexpr std::uint8_t kDescriptorConfiguration = 2;
inline constexpr std::uint8_t kClassVendor = 0xFF;
inline constexpr std::uint8_t kTransferBulk = 2;
inline constexpr std::uint16_t kBulkMaxPacket = 512;  // high speed
inline constexpr std::uint8_t kControlMaxPacket = 64;

DeviceDescriptor panelDeviceDescriptor(std::uint16_t vendorId, std::uint16_t productId);
ConfigurationBundle panelConfiguration();

// The bytes of GET_DESCRIPTOR for `type` and `index`; empty for one the panel
// does not have, which it answers with a stall.
std::vector<std::uint8_t> descriptorBytes(std::uint8_t type, std::uint8_t index,
                                          std::uint16_t vendorId, std::uint16_t productId);

}  // namespace panelsim
