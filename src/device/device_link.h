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
// refresh), each of which counts as activity. Failed transfers of the query
// itself are not reported: the worker asks again on its next pass.
ResultCode OV_CheckClientStatus();

// The query alone: 0 when every transfer went through, else the code of the
// first failed step (kErrUsbWrite, kErrUsbStatusRead, kErrUsbNotOpen).
// `status` is byte 0 of the reply, or 0 when no reply arrived.
ResultCode QueryPanelStatus(std::uint8_t& status);

// Acts on a status byte as the status query does; returns the code of the
// last update it sent (0 when it sent none or all went through).
ResultCode ActOnPanelStatus(std::uint8_t status);
