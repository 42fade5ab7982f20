#pragma once

#include "platform/image_decoder.h"

// PNG files decoded by the system's own codec (WIC).
class WicPngDecoder : public ImageDecoder {
 public:
  bool decodePng(const std::string& path, Picture& out) override;
};
