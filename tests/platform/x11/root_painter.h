#pragma once

// A client of the test's X display that changes what the screen shows as a
// user's programs would: it draws rectangles and text on the root window,
// moves the pointer through XTest and changes the root's cursor. Every call
// returns once the server has handled it.

#include <cstdint>
#include <string_view>

#include "platform/x11/xcb_connection.h"

class RootPainter {
 public:
  explicit RootPainter(const XcbConnection& x);
  ~RootPainter();
  RootPainter(const RootPainter&) = delete;
  RootPainter& operator=(const RootPainter&) = delete;

  // Colours are 0x00RRGGBB.
  void fill(int x, int y, int width, int height, std::uint32_t colour);
  // Text in the server's "fixed" font, its baseline's left end at (x, y).
  void text(int x, int y, std::string_view s, std::uint32_t ink, std::uint32_t paper);
  void movePointer(int x, int y);
  // Shows the glyph of the "cursor" font (an even number, as X names them)
  // over the root window.
  void setCursor(int glyph);

 private:
  const XcbConnection& x_;
  std::uint32_t gc_;
  std::uint32_t textFont_;
  std::uint32_t cursorFont_;
  std::uint32_t cursor_ = 0;
};

// Offers a mode of width x height on the output named `output`, as a
// monitor would; false when the server refuses.
bool offerMode(const XcbConnection& x, const char* output, int width, int height);

// Puts the RandR monitor `name` (made if it is missing) at this rectangle of
// the root, as another client of the desktop would, and tells this process's
// keepers of monitors, as the server tells nobody.
bool placeMonitor(const XcbConnection& x, const char* name, int left, int top, int width, int height);
