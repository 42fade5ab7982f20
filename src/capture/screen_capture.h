#pragma once

// The two captures that fill `captureBuffer` with the next picture for the
// panel: 24-bit blue-green-red, rows bottom-up. Neither writes past the buffer.

#include "common/result_codes.h"

// Copies the primary screen with the pointer and fits it to the panel size
// pW x pH by `mainScreenForceMode` (0 normal, 1 stretch, 2 centre). Returns 0
// (also after the oversize warning, leaving the buffer as it was; the warning
// comes once the worker's pass has left the gate), kErrNoDisplayDevice,
// kErrNoDeviceContext or kErrScreenCopy.
ResultCode OV_CaptureMainScreen(int pW, int pH);

// Copies the panel's virtual display at its own size and draws the arrow
// pointer into it. Returns 0, kErrNoDisplayDevice, or kErrScreenCopy (also for
// a display with a side beyond the panel's, landscape or portrait).
ResultCode OV_CaptureExtScreen();
