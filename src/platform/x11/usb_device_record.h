#pragma once

// A USB device seen by udev, told to the core as Windows tells of a USB device
// interface: a record whose name carries the vendor and product ids, such as
// "\\?\USB#VID_0312&PID_000A#<serial>#{a5dcbf10-6530-11d2-901f-00c04fb951ed}".

#include <libudev.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/window_messages.h"
#include "platform/window_system.h"

struct UsbIds {
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
};

// The ids of a uevent's PRODUCT value, "vid/pid/bcd" in hexadecimal without
// leading zeros (the only ids a removed device still shows without udevd's
// database). False when the value is not of that form.
bool parseUsbProduct(std::string_view product, UsbIds& ids);

// The device-interface name of the device `instance` (its serial number, or
// its place on the bus) with these ids, of the interface class.
std::string usbInterfaceName(const UsbIds& ids, std::string_view instance,
                             const InterfaceClass& interfaceClass);

// The record of the USB device's arrival or removal, with the ids from udev's
// database, else from the device's attributes (present while it is plugged
// in), else from its uevent. False when the device shows none.
bool usbDeviceRecord(udev_device* device, const InterfaceClass& interfaceClass,
                     DeviceChangeRecord& record);
