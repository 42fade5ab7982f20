#pragma once

// A text cell of a terminal on the X display named by DISPLAY: 80 x 20 pixels
// at (200, 400) of the root, redrawn in one of two looks so that each drawing
// changes it, as a program writing to a terminal would.

#include <cstdint>

#include "platform/x11/xcb_connection.h"

class TextCell {
 public:
  TextCell();
  ~TextCell();
  TextCell(const TextCell&) = delete;
  TextCell& operator=(const TextCell&) = delete;

  // Light or dark; returns once the server has drawn it.
  void draw(bool dark);

 private:
  XcbConnection x_;
  std::uint32_t gc_;
  std::uint32_t font_;
};
