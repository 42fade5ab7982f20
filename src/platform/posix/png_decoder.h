#pragma once

#include "platform/image_decoder.h"

// PNG files through libpng. Every bit depth gives the same 8-bit sRGB values
// (16-bit samples are scaled, not taken as linear light); a gAMA chunk is
// honoured. Transparency is dropped, not blended.
class PngDecoder : public ImageDecoder {
 public:
  bool readPngSize(const std::string& path, int& width, int& height) override;
  bool decodePng(const std::string& path, Picture& out, int maxWidth, int maxHeight) override;
};
