#pragma once

// The USB session with the panel over libusb-0.1: opening, the status query,
// uploads into panel memory and updates. Every command checks the open handle
// first and returns kErrUsbNotOpen while there is none.

#include <cstdint>

#include "common/result_codes.h"

struct usb_dev_handle;

// Opens the first matching panel that opens, sets its configuration and claims
// its interface; stores the handle in `ov_usb_client`. Returns the handle or
// nullptr (leaving `ov_usb_client` as it was).
usb_dev_handle* OV_OpenDevice();

// Releases the interface and closes the handle, if one is open.
void OV_CloseDevice();

// Writes `length` bytes (a positive multiple of the write chunk) to panel
// memory at `address`. Fails when any part was not received whole.
ResultCode OV_SendToUsb(const std::uint8_t* data, std::uint32_t address, std::uint32_t length,
                        std::uint8_t code);

// Tells the panel to act on its memory at `address`.
ResultCode OV_update(std::uint32_t address, std::uint8_t code);

// Asks the panel for its status and acts on its events (gray family toggles,
// refresh), each of which counts as activity.
ResultCode OV_CheckClientStatus();
