#pragma once

// Frame uploads: each converts `captureBuffer` into a panel frame, sends the
// pieces (bands) that differ from `shadowBuffer` to the live slot, and makes the
// panel show them; after a successful update the shadow holds the frame.
// A band is sent whatever its bytes after a failed pass sent or tried it, and
// every band when the shadow holds another upload's frame.
// Named by gray family and size; each returns 0 or the failed command's code.

#include <cstdint>

#include "common/result_codes.h"

ResultCode OV_A5_S();
ResultCode OV_A2_S();
ResultCode OV_A16_S();
ResultCode OV_A5_S_H();
ResultCode OV_A2_S_H();
ResultCode OV_A16_S_H();
ResultCode OV_A5_L();
ResultCode OV_A2_L();
ResultCode OV_A16_L();
ResultCode OV_A5_Resize();
ResultCode OV_A2_Resize();
ResultCode OV_A16_Resize();
ResultCode OV_A2_L_H();
ResultCode OV_A16_L_H();

// Stores an 800 x 600 picture from `captureBuffer` in the image slot at
// `baseAddress`, without comparing; shows it unless `storeOnly`.
ResultCode OV_A5_S_BOOTUP_IMAGE(std::uint32_t baseAddress, bool storeOnly);
