#pragma once

// The desktop's RandR monitors: every enabled output has one under its own
// name, and the extension display is one we add. A monitor's rectangle is the
// part of the root window a display shows.

#include <xcb/xcb.h>

#include <cstdint>
#include <string_view>
#include <vector>

struct MonitorRegion {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const MonitorRegion&, const MonitorRegion&) = default;
};

// The active monitor named `name`; false when there is none.
bool findMonitor(xcb_connection_t* c, xcb_window_t root, std::string_view name, MonitorRegion& out);

// The outputs the monitor named `name` is made of, active or not; empty when
// there is no such monitor or it is an area of the screen alone.
std::vector<std::uint32_t> monitorOutputs(xcb_connection_t* c, xcb_window_t root, std::string_view name);

// The server tells nobody of a monitor added or deleted, so the parts of this
// process that keep monitors' rectangles count their own changes here.
void noteMonitorChange();
std::uint64_t monitorChanges();
