#pragma once

// One connection to the Wayland compositor named by WAYLAND_DISPLAY, closed
// with its owner. Each part of the backend that talks to the compositor
// keeps its own, so that no two threads share one.

#include <wayland-client.h>

#include <string>

class WaylandConnection {
 public:
  WaylandConnection();
  ~WaylandConnection();
  WaylandConnection(const WaylandConnection&) = delete;
  WaylandConnection& operator=(const WaylandConnection&) = delete;

  // False when no compositor could be reached; error() then says why.
  bool ok() const { return display_ != nullptr; }
  const std::string& error() const { return error_; }
  wl_display* get() const { return display_; }

 private:
  wl_display* display_ = nullptr;
  std::string error_;
};
