#pragma once

// A window of known pixels on the test's X screen, mapped above everything at
// a given place, and the names of the screen's RandR monitors.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/x11/xcb_connection.h"

// Returns once the server has handled every request sent before.
void syncWith(const XcbConnection& x);

// The first active RandR monitor's name ("screen" on Xvfb).
std::string firstMonitorName(const XcbConnection& x);

class KnownWindow {
 public:
  // Shows colourAt(x, y) (0x00RRGGBB, from the window's top-left) in a
  // window at (left, top) of the root.
  KnownWindow(const XcbConnection& x, int left, int top, int width, int height,
              const std::function<std::uint32_t(int, int)>& colourAt);
  ~KnownWindow();
  KnownWindow(const KnownWindow&) = delete;
  KnownWindow& operator=(const KnownWindow&) = delete;

  xcb_window_t id() const { return window_; }

 private:
  const XcbConnection& x_;
  xcb_window_t window_;
};
