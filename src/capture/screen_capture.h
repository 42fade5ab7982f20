#pragma once

// The two captures that fill `captureBuffer` with the next picture for the
// panel: 24-bit blue-green-red, rows bottom-up. Neither writes past the buffer.
// Where the screen port reports what changed since the last capture of the
// same display, size and fit, and nothing else wrote the buffer since, a
// capture reads back only the changed rows (those under the old and the new
// pointer among them), or nothing at all: then neither the buffer nor
// captureGeneration changes. The picture is the same as a whole capture's.

#include "common/result_codes.h"

// Copies the primary screen with the pointer (placed by the screen's own
// position on the desktop) and fits it to the panel size pW x pH by
// `mainScreenForceMode` (0 normal, 1 stretch, 2 centre). Returns 0
// (also after the oversize warning, leaving the buffer as it was; the warning
// comes once the worker's pass has left the gate), kErrNoDisplayDevice,
// kErrNoDeviceContext or kErrScreenCopy.
ResultCode OV_CaptureMainScreen(int pW, int pH);

// Copies the panel's virtual display at its own size and draws the arrow
// pointer into it, placed by the display's position on the desktop. Returns
// 0, kErrNoDisplayDevice, or kErrScreenCopy (also for a display with a side
// beyond the panel's, landscape or portrait).
ResultCode OV_CaptureExtScreen();
