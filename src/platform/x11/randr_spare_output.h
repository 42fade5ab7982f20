#pragma once

// A spare output shows the extension display: one that no monitor drives (a
// disconnected connector, a virtual output) but that can drive a CRTC of its
// own. The X server keeps the pointer within the areas that CRTCs show, so
// an area of the screen that none shows cannot be entered.

#include <cstdint>

#include "platform/x11/display_layout.h"
#include "platform/x11/randr_made_modes.h"
#include "platform/x11/xcb_connection.h"

class SpareOutput {
 public:
  explicit SpareOutput(const XcbConnection& x) : x_(x) {}

  // Shows `place` of the screen (which holds it already) on the output in
  // use, else on the first spare one with a free CRTC, in a mode of its size
  // that is added where the output lacks one. False when no spare output
  // takes it; what was shown before stays then.
  bool show(const LayoutRect& place);
  // Switches the output off and takes back the mode added to it.
  void hide();
  // The output in use; 0 when none is.
  std::uint32_t output() const { return output_; }

 private:
  struct Candidate {
    std::uint32_t output = 0;
    std::uint32_t crtc = 0;
  };
  Candidate findSpare() const;
  // Tells later runs that the output is a spare one, whatever its driver
  // says of it once it has been on.
  void markTaken(std::uint32_t output);
  // A mode of `size` the output offers; 0 when it offers none.
  std::uint32_t offeredMode(std::uint32_t output, LayoutSize size) const;
  bool setCrtc(std::uint32_t crtc, const LayoutRect& place, std::uint32_t mode, std::uint32_t output);

  const XcbConnection& x_;
  std::uint32_t output_ = 0;
  std::uint32_t crtc_ = 0;
  std::uint32_t mode_ = 0;
  LayoutSize size_;
  MadeMode made_;  // mode 0: the output offered the size itself
};
