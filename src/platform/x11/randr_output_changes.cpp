// RandrDisplays changing real outputs: a CRTC set to a mode and place, the
// panel's size made as a new mode where an output lacks it or reached by
// scaling, and the modes and scaling taken back once they are left; and the
// return to a recorded layout.
#include <xcb/randr.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/x11/randr_displays.h"
#include "platform/x11/xcb_reply.h"

namespace {

// The filters xrandr names for a scaled and an unscaled output.
constexpr const char* kScalingFilter = "bilinear";
// setTransform picks this filter for the identity matrix and the scaling one for anything else.
constexpr const char* kPlainFilter = "nearest";

// Copies the nine entries in row order into the render transform's matrix11 to matrix33.
xcb_render_transform_t transformOf(const std::array<std::int32_t, 9>& m) {
  return {m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]};
}

bool checked(xcb_connection_t* c, xcb_void_cookie_t cookie) {
  const XcbReply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
  return !error;
}

}  // namespace

// Only the connected output with this name is changed. An unknown name gives BadParam and an
// output with no CRTC gives Failed. The order of attempts is: a move alone, an offered mode, a new
// mode, and then scaling.
DisplayChangeResult RandrDisplays::placeOutput(const std::string& name, const Settings& s) {
  if (!s.attached) return kDisplayChangeFailed;  // real outputs stay on the desktop
  for (const Output& o : readOutputs()) {
    if (o.name != name) continue;
    if (o.crtc == 0) return kDisplayChangeFailed;
    const LayoutSize wanted{static_cast<int>(s.mode.pelsWidth), static_cast<int>(s.mode.pelsHeight)};
    // Only moved: the mode stays, and the scaling with it.
    if (wanted == LayoutSize{o.place.width, o.place.height}) return setCrtc(o, s, o.modeId);
    // The same call turns a mode's size into its desktop size in restoreLayout, so the rotation is
    // taken into account both ways.
    const LayoutSize modeSize = desktopSize(wanted, o.rotation);
    const auto mode = std::find_if(o.modes.begin(), o.modes.end(), [&](const Mode& m) {
      return m.size == modeSize &&
             (s.mode.displayFrequency == 0 || m.frequency == s.mode.displayFrequency);
    });
    if (mode != o.modes.end()) {
      // Scaling is removed before the mode changes, but the output stays in scaled_ unless the
      // CRTC change then succeeds.
      if (scaled_.contains(name) && !setTransform(o, identityTransform())) return kDisplayChangeFailed;
      const DisplayChangeResult result = setCrtc(o, s, mode->id);
      if (result == kDisplayChangeSuccessful) scaled_.erase(name);
      return result;
    }
    // Only panel sizes are made as modes or reached by scaling; any other size the output lacks is
    // a bad mode.
    if (!isPanelSize(wanted)) return kDisplayChangeBadMode;
    if (placeWithNewMode(o, s, modeSize) == kDisplayChangeSuccessful) return kDisplayChangeSuccessful;
    if (placeScaled(o, s) == kDisplayChangeSuccessful) return kDisplayChangeSuccessful;
    return kDisplayChangeSizeUnreachable;
  }
  return kDisplayChangeBadParam;
}

// Applies the mode at the requested position, keeping the output's rotation, with this output as
// the CRTC's only output. o.configTime comes from the read that produced `o`. If the configuration
// has changed since then, the server refuses and the result is Failed.
DisplayChangeResult RandrDisplays::setCrtc(const Output& o, const Settings& s, std::uint32_t mode) {
  xcb_connection_t* c = x_.get();
  const xcb_randr_output_t output = o.id;
  const XcbReply<xcb_randr_set_crtc_config_reply_t> reply(xcb_randr_set_crtc_config_reply(
      c,
      xcb_randr_set_crtc_config(c, o.crtc, XCB_CURRENT_TIME, o.configTime,
                                static_cast<std::int16_t>(s.mode.positionX),
                                static_cast<std::int16_t>(s.mode.positionY), mode, o.rotation, 1,
                                &output),
      nullptr));
  // The cache is dropped whether or not the server accepted.
  outputs_.reset();  // its notice may come after the next read
  return reply && reply->status == XCB_RANDR_SET_CONFIG_SUCCESS ? kDisplayChangeSuccessful
                                                                : kDisplayChangeFailed;
}

DisplayChangeResult RandrDisplays::placeWithNewMode(const Output& o, const Settings& s,
                                                    LayoutSize modeSize) {
  const std::uint32_t mode = makeMode(o, modeSize);
  if (mode == 0) return kDisplayChangeFailed;
  // Adding a mode to an output is a new configuration: its time stamp is needed.
  DisplayChangeResult result = kDisplayChangeFailed;
  for (const Output& now : readOutputs()) {
    if (now.id != o.id) continue;
    // If the scaling cannot be removed, the loop stops and the result stays Failed.
    if (scaled_.contains(o.name) && !setTransform(now, identityTransform())) break;
    result = setCrtc(now, s, mode);
  }
  if (result == kDisplayChangeSuccessful) {
    scaled_.erase(o.name);
    return result;
  }
  // On failure, releaseUnused takes back the mode just made, since no CRTC shows it.
  releaseUnused();
  return result;
}

// Keeps the current mode and sets a transform that stretches the mode's size to the wanted size.
// The transform takes effect only with the CRTC change that follows.
DisplayChangeResult RandrDisplays::placeScaled(const Output& o, const Settings& s) {
  const auto mode = std::find_if(o.modes.begin(), o.modes.end(),
                                 [&](const Mode& m) { return m.id == o.modeId; });
  if (mode == o.modes.end()) return kDisplayChangeFailed;
  const LayoutSize wanted{static_cast<int>(s.mode.pelsWidth), static_cast<int>(s.mode.pelsHeight)};
  if (!setTransform(o, scalingTransform(mode->size, o.rotation, wanted))) return kDisplayChangeFailed;
  const DisplayChangeResult result = setCrtc(o, s, o.modeId);
  if (result == kDisplayChangeSuccessful) {
    scaled_.insert(o.name);
  } else {
    // Not left pending for the output's next change.
    setTransform(o, identityTransform());
  }
  return result;
}

// Returns true when the server reported no error; the outputs cache is dropped first, because the
// CRTC's place changes.
bool RandrDisplays::setTransform(const Output& o, const std::array<std::int32_t, 9>& matrix) {
  const char* filter = matrix == identityTransform() ? kPlainFilter : kScalingFilter;
  xcb_connection_t* c = x_.get();
  outputs_.reset();
  return checked(c, xcb_randr_set_crtc_transform_checked(
                        c, o.crtc, transformOf(matrix), static_cast<std::uint16_t>(std::strlen(filter)),
                        filter, 0, nullptr));
}

// Only modes actually added are recorded in madeModes_, so that releaseUnused can find them later.
std::uint32_t RandrDisplays::makeMode(const Output& o, LayoutSize size) {
  outputs_.reset();
  const MadeMode made = addModeOfSize(x_, o.id, size);
  if (made.mode != 0) madeModes_.push_back(made);
  return made.mode;
}

// Keeps each made mode that its output shows now. Every other one is taken back and dropped,
// including those whose output is no longer listed.
void RandrDisplays::releaseUnused() {
  if (madeModes_.empty()) return;
  outputs_.reset();
  const std::vector<Output> outputs = readOutputs();
  std::erase_if(madeModes_, [&](const MadeMode& made) {
    const auto o = std::find_if(outputs.begin(), outputs.end(),
                                [&](const Output& out) { return out.id == made.output; });
    if (o != outputs.end() && o->modeId == made.mode) return false;
    takeBack(x_, made);
    return true;
  });
}

// Works under the mutex. It detaches the extension display when the layout lacks it, then grows
// the screen to fit the recorded places. It then sets each recorded output and fits the screen
// again to what is actually shown. Returns false if fitScreen fails first, or if any output or the
// extension could not be set.
bool RandrDisplays::restoreLayout(const DisplayLayout& found) {
  if (!ok()) return false;
  std::lock_guard lock(mutex_);
  bool restored = true;
  std::vector<Device> devices = readDevices();
  const bool keepExtension = std::any_of(found.monitors.begin(), found.monitors.end(),
                                         [](const MonitorLayout& m) { return m.name == kExtensionName; });
  // The extension is only detached while it is attached.
  if (Device* ext = find(devices, kExtensionName); ext && ext->current.attached && !keepExtension) {
    restored = placeExtension(Settings{}) == kDisplayChangeSuccessful;
    ext->current.attached = false;
  }
  // The screen holds the old and the restored places while the CRTCs move.
  for (const OutputLayout& f : found.outputs) {
    if (Device* d = find(devices, f.name); d && d->current.attached) {
      // The recorded mode size with its recorded rotation gives the place on the desktop.
      const LayoutSize size = desktopSize({f.modeWidth, f.modeHeight}, f.rotation);
      d->current.mode.positionX = f.x;
      d->current.mode.positionY = f.y;
      d->current.mode.pelsWidth = static_cast<std::uint32_t>(size.width);
      d->current.mode.pelsHeight = static_cast<std::uint32_t>(size.height);
    }
  }
  if (!fitScreen(devices, true)) return false;
  xcb_connection_t* c = x_.get();
  for (const OutputLayout& f : found.outputs) {
    bool done = false;
    // Outputs are read anew for each recorded output, so the config time reflects the changes made
    // before it.
    for (Output o : readOutputs()) {
      if (o.name != f.name || o.crtc == 0) continue;
      // The closest rate among the modes of the recorded size.
      const Mode* best = nullptr;
      for (const Mode& m : o.modes) {
        if (m.size != LayoutSize{f.modeWidth, f.modeHeight}) continue;
        // Recorded 59950 mHz against modes of 60000 and 59940: the offsets are 50 and 10, so 59940
        // wins; on a tie the earlier mode stays.
        const auto off = [&](const Mode& x) { return std::abs(std::int64_t{x.refreshMilliHz} - f.refreshMilliHz); };
        if (!best || off(m) < off(*best)) best = &m;
      }
      // No mode of the recorded size: this output counts as not restored.
      if (!best) break;
      // Scaled by a run before: the scaling goes first.
      const auto current = std::find_if(o.modes.begin(), o.modes.end(),
                                        [&](const Mode& m) { return m.id == o.modeId; });
      // Taken as scaled when the mode is unknown or its desktop size differs from the CRTC's
      // place, for example a 1920x1080 mode at rotation 0 shown as 2560x1440.
      const bool scaled = current == o.modes.end() ||
                          desktopSize(current->size, o.rotation) != LayoutSize{o.place.width, o.place.height};
      if (scaled && !setTransform(o, identityTransform())) break;
      // `o` is a copy, so the recorded rotation reaches only this setCrtc.
      o.rotation = f.rotation;
      Settings s{true, {}};
      s.mode.positionX = f.x;
      s.mode.positionY = f.y;
      done = setCrtc(o, s, best->id) == kDisplayChangeSuccessful;
      // Primary is set only once the output is placed, and a failure there counts as not restored.
      if (done && f.primary) done = checked(c, xcb_randr_set_output_primary_checked(c, x_.root(), o.id));
      scaled_.erase(o.name);
    }
    restored = restored && done;
  }
  outputs_.reset();
  const std::vector<Device> now = readDevices();
  // Its result is not used; what is stored next is the layout as it stands.
  fitScreen(now, false);
  releaseUnused();
  // The settings now shown become the stored ones, keyed by device name.
  for (const Device& d : now) stored_[d.name] = d.current;
  remember(now);
  return restored;
}
