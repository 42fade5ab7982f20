#include "platform/x11/xcb_connection.h"

#include <cstdlib>

XcbConnection::XcbConnection(const char* displayName) {
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(displayName, &screenNumber);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    const char* name = displayName ? displayName : std::getenv("DISPLAY");
    error_ = std::string("cannot open the X display ") + (name && *name ? name : "(DISPLAY is not set)");
    return;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (; it.rem && screenNumber > 0; --screenNumber) xcb_screen_next(&it);
  connection_ = c;
  screen_ = it.data;
}

XcbConnection::~XcbConnection() {
  if (connection_) xcb_disconnect(connection_);
}
