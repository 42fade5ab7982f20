#pragma once

#include <string>

#include "imaging/conversion_table.h"

// Loads the PNG at `path` and lays it into `captureBuffer` the way a capture
// would for `conversion` (bottom-up, top row at the top of the screen). For the
// stretch conversions the picture's size becomes the screen size. On failure
// returns false with a message naming the problem.
bool loadPictureFor(const std::string& path, const ConversionInfo& conversion, std::string& error);

// The direct conversion for a picture of this size, five levels first, or
// nullptr when the panel has no mode of that size.
const ConversionInfo* conversionForSize(int width, int height);

// Reads only the size of the picture at `path`.
bool pictureSize(const std::string& path, int& width, int& height, std::string& error);
