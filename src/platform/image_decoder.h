#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A decoded picture: rows top-down, 3 bytes per pixel in the order blue,
// green, red, no row padding.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgr;
};

class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;
  // False when the file is missing, unreadable or not a picture it knows.
  virtual bool decodePng(const std::string& path, Picture& out) = 0;
};
