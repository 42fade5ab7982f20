/*
 * Opens the connection to the Wayland compositor when constructed and closes it when destroyed; a
 * failed connect leaves a readable error naming the socket and errno.
 */
#include "platform/wayland/wayland_connection.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

WaylandConnection::WaylandConnection() {
  display_ = wl_display_connect(nullptr);
  if (!display_) {
    // When WAYLAND_DISPLAY is unset, the message names wayland-0 instead.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    error_ = std::string("cannot connect to the Wayland compositor ") + (name ? name : "wayland-0") +
             " (" + std::strerror(errno) + ")";
  }
}

WaylandConnection::~WaylandConnection() {
  if (display_) wl_display_disconnect(display_);
}
