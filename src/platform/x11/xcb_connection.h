#pragma once

// One connection to the X server named by DISPLAY (or `displayName`), closed
// with its owner. Each part of the backend that talks to X keeps its own, so
// that no two threads share one.

#include <xcb/xcb.h>

#include <string>

class XcbConnection {
 public:
  explicit XcbConnection(const char* displayName = nullptr);
  ~XcbConnection();
  XcbConnection(const XcbConnection&) = delete;
  XcbConnection& operator=(const XcbConnection&) = delete;

  // False when no X server could be reached; error() then says why.
  bool ok() const { return connection_ != nullptr; }
  const std::string& error() const { return error_; }
  xcb_connection_t* get() const { return connection_; }
  // The default screen of the display.
  xcb_screen_t* screen() const { return screen_; }
  xcb_window_t root() const { return screen_ ? screen_->root : xcb_window_t{XCB_WINDOW_NONE}; }

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
  std::string error_;
};
