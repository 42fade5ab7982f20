#pragma once

#include <cstdint>

#include "platform/x11/desktop_events.h"
#include "platform/x11/randr_displays.h"
#include "platform/x11/xcb_connection.h"

// The screen's layout changing, by any client (the desktop's settings,
// xrandr, a monitor plugged in): on each batch of RandR's screen, CRTC and
// output notices, dispatch() has the displays follow the layout.
class RandrLayoutEvents : public EventSource {
 public:
  explicit RandrLayoutEvents(RandrDisplays& displays, const char* displayName = nullptr);

  // -1 when the X display cannot be had.
  int fd() const override;
  void dispatch() override;

 private:
  RandrDisplays& displays_;
  XcbConnection x_;
  std::uint8_t firstEvent_ = 0;
};
