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
  // The picture's size from its header alone. False when the file is missing,
  // unreadable or not a picture it knows.
  virtual bool readPngSize(const std::string& path, int& width, int& height) = 0;
  // Decodes the top-left `maxWidth` x `maxHeight` pixels, or the whole picture
  // when it is smaller; `out` gets the decoded size. False as above, and when
  // the picture is damaged or memory runs out.
  virtual bool decodePng(const std::string& path, Picture& out, int maxWidth, int maxHeight) = 0;
};
