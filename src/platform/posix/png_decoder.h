#pragma once

#include "platform/image_decoder.h"

// PNG files through libpng. Transparency is dropped, not blended.
class PngDecoder : public ImageDecoder {
 public:
  bool decodePng(const std::string& path, Picture& out) override;
};
