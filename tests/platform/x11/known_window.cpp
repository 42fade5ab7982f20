/*
 * Test helpers that run on an XCB connection. syncWith waits on a round trip so that earlier
 * requests have been handled. firstMonitorName resolves the name atom of the first active RandR
 * monitor. KnownWindow creates an override-redirect window on the root, maps it, and fills it row
 * by row from colourAt. Both the constructor and the destructor end with syncWith, so the window
 * is drawn, or gone, by the time they return.
 */
#include "known_window.h"

#include <xcb/randr.h>

#include <vector>

#include "platform/x11/xcb_reply.h"

void syncWith(const XcbConnection& x) {
  // The reply is waited for and dropped. The server answers requests in order, so its arrival
  // means every earlier request has been processed.
  XcbReply<xcb_get_input_focus_reply_t>(
      xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
}

std::string firstMonitorName(const XcbConnection& x) {
  xcb_connection_t* c = x.get();
  const XcbReply<xcb_randr_get_monitors_reply_t> monitors(
      xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, x.root(), 1), nullptr));
  // No reply, or no monitors, gives an empty name.
  if (!monitors || monitors->nMonitors == 0) return {};
  // The iterator's data is the first monitor; its name is an atom and must be resolved separately.
  const xcb_atom_t atom = xcb_randr_get_monitors_monitors_iterator(monitors.get()).data->name;
  const XcbReply<xcb_get_atom_name_reply_t> name(
      xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
  if (!name) return {};
  // Atom names are not NUL-terminated, so the reply's length is used.
  return std::string(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
}

KnownWindow::KnownWindow(const XcbConnection& x, int left, int top, int width, int height,
                         const std::function<std::uint32_t(int, int)>& colourAt)
    : x_(x), window_(xcb_generate_id(x.get())) {
  xcb_connection_t* c = x.get();
  // Override-redirect keeps the window manager from moving, decorating or restacking the window,
  // so it stays at (left, top).
  const std::uint32_t overrideRedirect = 1;
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, x.root(), static_cast<std::int16_t>(left),
                    static_cast<std::int16_t>(top), static_cast<std::uint16_t>(width),
                    static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    x.screen()->root_visual, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
  xcb_map_window(c, window_);
  const xcb_gcontext_t gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, window_, 0, nullptr);
  // Row by row, so that no request exceeds the server's request size.
  std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    for (int i = 0; i < width; ++i) row[i] = colourAt(i, y);
    // Each pixel goes out as a 32-bit word, so a one-row request is width * 4 bytes, placed at row
    // y.
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc, static_cast<std::uint16_t>(width), 1, 0,
                  static_cast<std::int16_t>(y), 0, x.screen()->root_depth,
                  static_cast<std::uint32_t>(row.size() * sizeof row[0]),
                  reinterpret_cast<const std::uint8_t*>(row.data()));
  }
  // The GC is only needed for drawing. The sync makes the pixels visible before the constructor
  // returns.
  xcb_free_gc(c, gc);
  syncWith(x);
}

KnownWindow::~KnownWindow() {
  // Syncing after the destroy means the window is off the screen when the destructor returns.
  xcb_destroy_window(x_.get(), window_);
  syncWith(x_);
}
