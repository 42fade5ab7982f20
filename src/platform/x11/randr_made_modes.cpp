/*
 * Gives an output a mode of a wanted size and later removes it. addModeOfSize first looks for any
 * mode of that width and height among all the modes the server holds, and adds it to the output.
 * Failing that, it builds one with libxcvt's timings and creates it on the root window. The
 * MadeMode it returns tells takeBack whether the mode only has to come off the output or must be
 * destroyed too.
 */
#include "platform/x11/randr_made_modes.h"

#include <libxcvt/libxcvt.h>
#include <xcb/randr.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/x11/xcb_reply.h"

namespace {

// libxcvt gives the dot clock in kHz and RandR takes Hz: 148500 becomes 148500000.
constexpr std::uint64_t kHzPerKHz = 1000;

// True when the server answered the checked request with no error.
bool checked(xcb_connection_t* c, xcb_void_cookie_t cookie) {
  const XcbReply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
  return !error;
}

}  // namespace

MadeMode addModeOfSize(const XcbConnection& x, std::uint32_t output, LayoutSize size) {
  xcb_connection_t* c = x.get();
  const XcbReply<xcb_randr_get_screen_resources_current_reply_t> res(
      xcb_randr_get_screen_resources_current_reply(c, xcb_randr_get_screen_resources_current(c, x.root()),
                                                   nullptr));
  // Resources unreadable: a MadeMode with mode 0, which callers read as refusal.
  if (!res) return {};
  // A mode of this size that the server knows already (another output's, or
  // one made by hand) is added as it is, and only taken off the output later.
  const xcb_randr_mode_info_t* known = xcb_randr_get_screen_resources_current_modes(res.get());
  // The first known mode of the right width and height is taken, whatever its refresh rate.
  for (int i = 0; i < xcb_randr_get_screen_resources_current_modes_length(res.get()); ++i) {
    if (known[i].width != size.width || known[i].height != size.height) continue;
    if (!checked(c, xcb_randr_add_output_mode_checked(c, output, known[i].id))) return {};
    return {output, known[i].id, false};
  }
  // Timings by the VESA formula, as the cvt tool gives them.
  libxcvt_mode_info* cvt = libxcvt_gen_mode_info(size.width, size.height, kMadeModeHz, false, false);
  if (!cvt) return {};
  char name[32];
  // With a rate of 60, a 1920x1080 mode is named "1920x1080_60.00"; snprintf cuts longer names to
  // 31 characters.
  std::snprintf(name, sizeof name, "%dx%d_%u.00", size.width, size.height, kMadeModeHz);
  xcb_randr_mode_info_t info{};
  info.width = static_cast<std::uint16_t>(cvt->hdisplay);
  info.height = static_cast<std::uint16_t>(cvt->vdisplay);
  info.dot_clock = static_cast<std::uint32_t>(cvt->dot_clock * kHzPerKHz);
  info.hsync_start = cvt->hsync_start;
  info.hsync_end = cvt->hsync_end;
  info.htotal = cvt->htotal;
  info.vsync_start = cvt->vsync_start;
  info.vsync_end = cvt->vsync_end;
  info.vtotal = cvt->vtotal;
  info.mode_flags = cvt->mode_flags;
  info.name_len = static_cast<std::uint16_t>(std::strlen(name));
  // All the fields have been copied by now, so the libxcvt result can go.
  std::free(cvt);
  const XcbReply<xcb_randr_create_mode_reply_t> created(xcb_randr_create_mode_reply(
      c, xcb_randr_create_mode(c, x.root(), info, info.name_len, name), nullptr));
  if (!created || created->mode == XCB_NONE) return {};
  if (!checked(c, xcb_randr_add_output_mode_checked(c, output, created->mode))) {
    // The mode this call created is destroyed again, so a failed call leaves nothing made.
    checked(c, xcb_randr_destroy_mode_checked(c, created->mode));
    return {};
  }
  return {output, created->mode, true};
}

// Errors from either request are read and dropped; the mode leaves its output before it is
// destroyed.
void takeBack(const XcbConnection& x, const MadeMode& made) {
  xcb_connection_t* c = x.get();
  checked(c, xcb_randr_delete_output_mode_checked(c, made.output, made.mode));
  if (made.created) checked(c, xcb_randr_destroy_mode_checked(c, made.mode));
}
