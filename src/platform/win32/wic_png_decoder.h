#pragma once

#include "platform/image_decoder.h"

// PNG files decoded by the system's own codec (WIC).
class WicPngDecoder : public ImageDecoder {
 public:
  bool readPngSize(const std::string& path, int& width, int& height) override;
  bool decodePng(const std::string& path, Picture& out, int maxWidth, int maxHeight) override;
};
