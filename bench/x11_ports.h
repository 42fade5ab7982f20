#pragma once

// The displays and screen ports of the X display named by DISPLAY, in place of
// the sim's for as long as the object lives.

#include "platform/platform.h"
#include "platform/x11/randr_displays.h"
#include "platform/x11/shm_screen.h"

class X11Ports {
 public:
  static constexpr int kWidth = 1600;
  static constexpr int kHeight = 1200;
  static constexpr const char* kMissing =
      "no X display with RandR, MIT-SHM and a primary of at least 1600 x 1200";

  explicit X11Ports(ShmScreen::Changes changes);
  ~X11Ports();
  X11Ports(const X11Ports&) = delete;
  X11Ports& operator=(const X11Ports&) = delete;

  // False when the display lacks what the benchmarks need; nothing is
  // installed then.
  bool ok() const { return installed_; }
  Platform& ports() { return ports_; }

 private:
  RandrDisplays displays_;
  ShmScreen screen_;
  Platform* previous_;
  Platform ports_;
  bool installed_ = false;
};
