#pragma once

#include <string>

#include "common/result_codes.h"

// The panel's start and close pictures, "Start.png" and "Close.png" beside the
// executable.
enum BootupImage : int { kStartImage = 0, kCloseImage = 1 };

// Renders the picture one to one from its top-left corner into the first
// 800 x 600 pixels of `captureBuffer` (black where it does not reach) and
// stores it in its panel slot; the start picture is also shown.
// Returns 0, kErrImageMissing, or the upload's code.
ResultCode SendBootupImage(int index);

// The same, for a picture file of the caller's choice.
ResultCode SendBootupImageFile(int index, const std::string& path);
