/*
 * Acts as an ordinary client of the test's display, painting the root window, moving the pointer
 * and giving the root a cursor. RootPainter keeps one graphics context whose font is "fixed". fill
 * and text reset its colours on every call, and each method ends with syncWith so the server has
 * handled the request before it returns. setCursor replaces the cursor it made before; the
 * destructor clears the root's cursor and frees the GC, fonts and cursor. offerMode and
 * placeMonitor act on RandR directly: the first creates a mode and adds it to a named output, the
 * second replaces a named monitor and calls noteMonitorChange.
 */
#include "root_painter.h"

#include <xcb/randr.h>
#include <xcb/xtest.h>

#include <cstring>
#include <string>

#include "known_window.h"
#include "platform/x11/randr_monitors.h"
#include "platform/x11/randr_set_monitor.h"
#include "platform/x11/xcb_reply.h"

namespace {

// Sends the open request without waiting, so a bad font name surfaces only as an asynchronous
// error.
std::uint32_t openFont(xcb_connection_t* c, const char* name) {
  const std::uint32_t font = xcb_generate_id(c);
  xcb_open_font(c, font, static_cast<std::uint16_t>(std::strlen(name)), name);
  return font;
}

}  // namespace

RootPainter::RootPainter(const XcbConnection& x) : x_(x), gc_(xcb_generate_id(x.get())) {
  xcb_connection_t* c = x.get();
  textFont_ = openFont(c, "fixed");
  cursorFont_ = openFont(c, "cursor");
  const std::uint32_t font = textFont_;
  // The fonts are opened before the GC is made, since the GC takes the text font as its font.
  xcb_create_gc(c, gc_, x.root(), XCB_GC_FONT, &font);
  syncWith(x_);
}

RootPainter::~RootPainter() {
  xcb_connection_t* c = x_.get();
  const std::uint32_t none = XCB_CURSOR_NONE;
  // Puts the root's cursor back to none before the painter's resources go.
  xcb_change_window_attributes(c, x_.root(), XCB_CW_CURSOR, &none);
  if (cursor_) xcb_free_cursor(c, cursor_);
  xcb_free_gc(c, gc_);
  xcb_close_font(c, textFont_);
  xcb_close_font(c, cursorFont_);
  syncWith(x_);
}

void RootPainter::fill(int x, int y, int width, int height, std::uint32_t colour) {
  xcb_connection_t* c = x_.get();
  // The shared GC's foreground is set on each call, because text may have changed it.
  xcb_change_gc(c, gc_, XCB_GC_FOREGROUND, &colour);
  const xcb_rectangle_t r{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                          static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)};
  xcb_poly_fill_rectangle(c, x_.root(), gc_, 1, &r);
  syncWith(x_);
}

void RootPainter::text(int x, int y, std::string_view s, std::uint32_t ink, std::uint32_t paper) {
  xcb_connection_t* c = x_.get();
  // Values follow the mask's bit order, foreground before background, as the protocol requires.
  const std::uint32_t colours[] = {ink, paper};
  xcb_change_gc(c, gc_, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND, colours);
  xcb_image_text_8(c, static_cast<std::uint8_t>(s.size()), x_.root(), gc_, static_cast<std::int16_t>(x),
                   static_cast<std::int16_t>(y), s.data());
  syncWith(x_);
}

void RootPainter::movePointer(int x, int y) {
  // Detail 0 makes this an absolute move to (x, y) on the root.
  xcb_test_fake_input(x_.get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x_.root(),
                      static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
  syncWith(x_);
}

void RootPainter::setCursor(int glyph) {
  xcb_connection_t* c = x_.get();
  const std::uint32_t old = cursor_;
  cursor_ = xcb_generate_id(c);
  // The mask is the next glyph, as the cursor font pairs each shape with its mask; black on white.
  xcb_create_glyph_cursor(c, cursor_, cursorFont_, cursorFont_, static_cast<std::uint16_t>(glyph),
                          static_cast<std::uint16_t>(glyph + 1), 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF);
  xcb_change_window_attributes(c, x_.root(), XCB_CW_CURSOR, &cursor_);
  // The old cursor is freed only once the new one is on the root.
  if (old) xcb_free_cursor(c, old);
  syncWith(x_);
}

// Only the first output with the name is tried. The mode carries just width, height and a name
// like "640x480", with no timings. False when no output matches, the mode cannot be made or adding
// it is refused.
bool offerMode(const XcbConnection& x, const char* output, int width, int height) {
  xcb_connection_t* c = x.get();
  const XcbReply<xcb_randr_get_screen_resources_current_reply_t> res(
      xcb_randr_get_screen_resources_current_reply(c, xcb_randr_get_screen_resources_current(c, x.root()),
                                                   nullptr));
  if (!res) return false;
  const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(res.get());
  for (int i = 0; i < xcb_randr_get_screen_resources_current_outputs_length(res.get()); ++i) {
    const XcbReply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
        c, xcb_randr_get_output_info(c, outputs[i], res->config_timestamp), nullptr));
    if (!info) continue;
    const std::string name(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                           xcb_randr_get_output_info_name_length(info.get()));
    if (name != output) continue;
    const std::string modeName = std::to_string(width) + "x" + std::to_string(height);
    xcb_randr_mode_info_t mode{};
    mode.width = static_cast<std::uint16_t>(width);
    mode.height = static_cast<std::uint16_t>(height);
    mode.name_len = static_cast<std::uint16_t>(modeName.size());
    const XcbReply<xcb_randr_create_mode_reply_t> made(xcb_randr_create_mode_reply(
        c, xcb_randr_create_mode(c, x.root(), mode, static_cast<std::uint32_t>(modeName.size()), modeName.c_str()),
        nullptr));
    if (!made) return false;
    // The checked variant lets the error, if any, be read back here synchronously.
    const XcbReply<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_randr_add_output_mode_checked(c, outputs[i], made->mode)));
    return !error;
  }
  return false;
}

bool placeMonitor(const XcbConnection& x, const char* name, int left, int top, int width, int height) {
  xcb_connection_t* c = x.get();
  const XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  if (!atom) return false;
  // The server adds no monitor under a name it has.
  std::free(xcb_request_check(c, xcb_randr_delete_monitor_checked(c, x.root(), atom->atom)));
  xcb_randr_monitor_info_t info{};
  info.name = atom->atom;
  info.x = static_cast<std::int16_t>(left);
  info.y = static_cast<std::int16_t>(top);
  info.width = static_cast<std::uint16_t>(width);
  info.height = static_cast<std::uint16_t>(height);
  const XcbReply<xcb_generic_error_t> error(xcb_request_check(c, setMonitorChecked(c, x.root(), info, XCB_NONE)));
  // Called whether or not the set succeeded.
  noteMonitorChange();
  return !error;
}
