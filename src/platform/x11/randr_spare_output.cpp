/*
 * Shows the extension display on an output that no monitor drives, on a CRTC that is off. The
 * first show finds such an output and marks it with an integer property, so later runs can still
 * take it once a driver reports it connected. Each show uses a mode of the needed size that the
 * output offers, or else adds one. The held output, CRTC, mode, size and made mode carry over
 * between calls, and hide frees them all.
 */
#include "platform/x11/randr_spare_output.h"

#include <xcb/randr.h>

#include <cstring>

#include "platform/x11/xcb_reply.h"

namespace {

using Resources = XcbReply<xcb_randr_get_screen_resources_current_reply_t>;

// The "current" request returns the server's known state without probing the outputs.
Resources resources(const XcbConnection& x) {
  xcb_connection_t* c = x.get();
  return Resources(xcb_randr_get_screen_resources_current_reply(
      c, xcb_randr_get_screen_resources_current(c, x.root()), nullptr));
}

// Marks an output this program took as spare: some drivers (the dummy's)
// call an output connected, with a monitor's modes, once it has been on.
constexpr const char* kTakenProperty = "_KELVARO_EXTENSION_OUTPUT";
// Only the property's type is ever checked, not this value.
constexpr std::uint32_t kTaken = 1;
constexpr const char* kEdidProperty = "EDID";

// With create false, an atom that was never made yields NONE, and taken() answers false without
// asking.
xcb_atom_t takenAtom(xcb_connection_t* c, bool create) {
  const XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, create ? 0 : 1, static_cast<std::uint16_t>(std::strlen(kTakenProperty)), kTakenProperty),
      nullptr));
  return atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The property counts as present when it reads back with type INTEGER.
bool taken(xcb_connection_t* c, xcb_atom_t atom, xcb_randr_output_t output) {
  if (atom == XCB_ATOM_NONE) return false;
  const XcbReply<xcb_randr_get_output_property_reply_t> reply(xcb_randr_get_output_property_reply(
      c, xcb_randr_get_output_property(c, output, atom, XCB_ATOM_INTEGER, 0, 1, 0, 0), nullptr));
  return reply && reply->type == XCB_ATOM_INTEGER;
}

// A monitor plugged in tells its identity (EDID); a driver's own idea of a
// connected output does not.
bool hasMonitorIdentity(xcb_connection_t* c, xcb_randr_output_t output) {
  const XcbReply<xcb_intern_atom_reply_t> edid(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::strlen(kEdidProperty), kEdidProperty), nullptr));
  if (!edid || edid->atom == XCB_ATOM_NONE) return false;
  const XcbReply<xcb_randr_get_output_property_reply_t> reply(xcb_randr_get_output_property_reply(
      c, xcb_randr_get_output_property(c, output, edid->atom, XCB_ATOM_ANY, 0, 1, 0, 0), nullptr));
  // Any type other than NONE means the output has an EDID property.
  return reply && reply->type != XCB_ATOM_NONE;
}

// No monitor drives it: it is off and disconnected, or offers no mode of a
// monitor's, or this program took it before and no monitor has been plugged
// into it since (a monitor left off by its user is not taken).
bool spare(xcb_connection_t* c, xcb_atom_t atom, xcb_randr_output_t output,
           const xcb_randr_get_output_info_reply_t& info) {
  // An output shown on a CRTC is never spare.
  if (info.crtc != XCB_NONE) return false;
  return info.connection == XCB_RANDR_CONNECTION_DISCONNECTED ||
         xcb_randr_get_output_info_modes_length(&info) == 0 ||
         (taken(c, atom, output) && !hasMonitorIdentity(c, output));
}

}  // namespace

bool SpareOutput::show(const LayoutRect& place) {
  const LayoutSize size{place.width, place.height};
  // The held output and CRTC are reused; a search happens only when none is held.
  const Candidate use = output_ != 0 ? Candidate{output_, crtc_} : findSpare();
  if (use.output == 0) return false;
  // The mark is written only when an output is first taken.
  if (output_ == 0) markTaken(use.output);
  MadeMode made;
  // When the size is unchanged, the held mode is reused without asking the server again.
  std::uint32_t mode = output_ != 0 && size == size_ ? mode_ : offeredMode(use.output, size);
  if (mode == 0) {
    made = addModeOfSize(x_, use.output, size);
    mode = made.mode;
    if (mode == 0) return false;
  }
  // On failure, only the mode made in this call is taken back; the held state is kept.
  if (!setCrtc(use.crtc, place, mode, use.output)) {
    if (made.mode != 0) takeBack(x_, made);
    return false;
  }
  // A mode made for the old size is taken back only after the CRTC has left it.
  if (mode != mode_ && made_.mode != 0) takeBack(x_, made_);
  // made_ may become empty here when the output offered the new size itself.
  if (mode != mode_) made_ = made;
  output_ = use.output;
  crtc_ = use.crtc;
  mode_ = mode;
  size_ = size;
  return true;
}

void SpareOutput::hide() {
  if (output_ == 0) return;
  // Mode NONE with no outputs turns the CRTC off.
  setCrtc(crtc_, {}, XCB_NONE, XCB_NONE);
  if (made_.mode != 0) takeBack(x_, made_);
  // Cleared, so the next show searches for a spare output again.
  output_ = crtc_ = mode_ = 0;
  size_ = {};
  made_ = {};
}

// Returns the first spare output together with a CRTC of its own that shows nothing and drives no
// output. Returns an empty candidate when none is found.
SpareOutput::Candidate SpareOutput::findSpare() const {
  xcb_connection_t* c = x_.get();
  const Resources res = resources(x_);
  if (!res) return {};
  const xcb_atom_t atom = takenAtom(c, false);
  const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(res.get());
  for (int i = 0; i < xcb_randr_get_screen_resources_current_outputs_length(res.get()); ++i) {
    const XcbReply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
        c, xcb_randr_get_output_info(c, outputs[i], res->config_timestamp), nullptr));
    if (!info || !spare(c, atom, outputs[i], *info)) continue;
    const xcb_randr_crtc_t* crtcs = xcb_randr_get_output_info_crtcs(info.get());
    for (int k = 0; k < xcb_randr_get_output_info_crtcs_length(info.get()); ++k) {
      const XcbReply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(
          c, xcb_randr_get_crtc_info(c, crtcs[k], res->config_timestamp), nullptr));
      if (crtc && crtc->mode == XCB_NONE && xcb_randr_get_crtc_info_outputs_length(crtc.get()) == 0) {
        return {outputs[i], crtcs[k]};
      }
    }
  }
  return {};
}

// Creates the atom if needed and replaces the property with one 32-bit integer. An error is read
// and dropped.
void SpareOutput::markTaken(std::uint32_t output) {
  xcb_connection_t* c = x_.get();
  const xcb_atom_t atom = takenAtom(c, true);
  if (atom == XCB_ATOM_NONE) return;
  XcbReply<xcb_generic_error_t>(xcb_request_check(
      c, xcb_randr_change_output_property_checked(c, output, atom, XCB_ATOM_INTEGER, 32, XCB_PROP_MODE_REPLACE, 1,
                                                  &kTaken)));
}

// Returns the first mode the output offers with this width and height, at any rate, or 0 when
// there is none.
std::uint32_t SpareOutput::offeredMode(std::uint32_t output, LayoutSize size) const {
  xcb_connection_t* c = x_.get();
  const Resources res = resources(x_);
  if (!res) return 0;
  const XcbReply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
      c, xcb_randr_get_output_info(c, output, res->config_timestamp), nullptr));
  if (!info) return 0;
  const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(res.get());
  const int count = xcb_randr_get_screen_resources_current_modes_length(res.get());
  const xcb_randr_mode_t* offered = xcb_randr_get_output_info_modes(info.get());
  for (int m = 0; m < xcb_randr_get_output_info_modes_length(info.get()); ++m) {
    for (int k = 0; k < count; ++k) {
      if (modes[k].id == offered[m] && modes[k].width == size.width && modes[k].height == size.height) {
        return offered[m];
      }
    }
  }
  return 0;
}

bool SpareOutput::setCrtc(std::uint32_t crtc, const LayoutRect& place, std::uint32_t mode,
                          std::uint32_t output) {
  xcb_connection_t* c = x_.get();
  // Adding a mode to an output is a new configuration: its time stamp is needed.
  const Resources res = resources(x_);
  if (!res) return false;
  // The output id is copied into a variable so the request can take its address; the count sent is
  // 0 when there is no output.
  const xcb_randr_output_t shown = output;
  const XcbReply<xcb_randr_set_crtc_config_reply_t> reply(xcb_randr_set_crtc_config_reply(
      c,
      xcb_randr_set_crtc_config(c, crtc, XCB_CURRENT_TIME, res->config_timestamp,
                                static_cast<std::int16_t>(place.x), static_cast<std::int16_t>(place.y), mode,
                                XCB_RANDR_ROTATION_ROTATE_0, output == XCB_NONE ? 0 : 1, &shown),
      nullptr));
  return reply && reply->status == XCB_RANDR_SET_CONFIG_SUCCESS;
}
