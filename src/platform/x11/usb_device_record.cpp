#include "platform/x11/usb_device_record.h"

#include <charconv>
#include <cstdio>

namespace {

// A whole text of one to four hexadecimal digits.
bool parseHex16(std::string_view text, std::uint16_t& out) {
  if (text.empty() || text.size() > 4) return false;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, out, 16);
  return error == std::errc() && ptr == end;
}

bool parseIds(const char* vendor, const char* product, UsbIds& ids) {
  UsbIds parsed;
  if (!vendor || !product || !parseHex16(vendor, parsed.vendor) ||
      !parseHex16(product, parsed.product)) {
    return false;
  }
  ids = parsed;
  return true;
}

const char* firstOf(const char* a, const char* b, const char* c) { return a ? a : b ? b : c; }

}  // namespace

bool parseUsbProduct(std::string_view product, UsbIds& ids) {
  const std::size_t first = product.find('/');
  if (first == std::string_view::npos) return false;
  const std::size_t second = product.find('/', first + 1);
  if (second == std::string_view::npos) return false;
  UsbIds parsed;
  std::uint16_t bcd = 0;
  if (!parseHex16(product.substr(0, first), parsed.vendor) ||
      !parseHex16(product.substr(first + 1, second - first - 1), parsed.product) ||
      !parseHex16(product.substr(second + 1), bcd)) {
    return false;
  }
  ids = parsed;
  return true;
}

std::string usbInterfaceName(const UsbIds& ids, std::string_view instance,
                             const InterfaceClass& c) {
  char head[32];
  std::snprintf(head, sizeof head, "\\\\?\\USB#VID_%04X&PID_%04X#", ids.vendor, ids.product);
  char guid[40];
  std::snprintf(guid, sizeof guid, "#{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", c.data1,
                c.data2, c.data3, c.data4[0], c.data4[1], c.data4[2], c.data4[3], c.data4[4],
                c.data4[5], c.data4[6], c.data4[7]);
  return std::string(head).append(instance).append(guid);
}

bool usbDeviceRecord(udev_device* device, const InterfaceClass& interfaceClass,
                     DeviceChangeRecord& record) {
  UsbIds ids;
  const char* product = udev_device_get_property_value(device, "PRODUCT");
  const bool found =
      parseIds(udev_device_get_property_value(device, "ID_VENDOR_ID"),
               udev_device_get_property_value(device, "ID_MODEL_ID"), ids) ||
      parseIds(udev_device_get_sysattr_value(device, "idVendor"),
               udev_device_get_sysattr_value(device, "idProduct"), ids) ||
      (product && parseUsbProduct(product, ids));
  if (!found) return false;
  const char* instance = firstOf(udev_device_get_property_value(device, "ID_SERIAL_SHORT"),
                                 udev_device_get_sysattr_value(device, "serial"),
                                 udev_device_get_sysname(device));
  record.deviceType = DeviceChangeRecord::kTypeDeviceInterface;
  record.name = usbInterfaceName(ids, instance ? instance : "", interfaceClass);
  return true;
}
