#pragma once

// Modes the program adds to outputs that lack a size it needs, and takes
// back once they are left.

#include <cstdint>

#include "platform/x11/display_layout.h"
#include "platform/x11/xcb_connection.h"

struct MadeMode {
  std::uint32_t output = 0;
  std::uint32_t mode = 0;
  bool created = false;  // by us, so destroyed with it; else only taken off the output
};

// Adds a mode of `size` to `output`: one the server knows already, else one
// made with the VESA timings at kMadeModeHz. `mode` is 0 when the server
// refused; nothing is left made then.
MadeMode addModeOfSize(const XcbConnection& x, std::uint32_t output, LayoutSize size);

// Takes the mode off its output, and destroys it where it was made. The
// server refuses both while a CRTC shows the mode.
void takeBack(const XcbConnection& x, const MadeMode& made);
