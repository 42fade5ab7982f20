/*
 * Reads RandR's state of the root window into a Resources value and turns it into a LayoutSnapshot
 * (readLayout), or plays a snapshot back (restoreLayout, through Restore). Resources holds every
 * mode with its name, every output by name with the modes it offers, and every CRTC with its
 * place, mode, rotation and outputs. Restore::run keeps a fixed order. It finds the outputs that
 * show the recorded monitor, deletes the monitor and reads Resources. It grows the screen, puts
 * each recorded-on output back, switches off the spares, sets the primary, removes added modes and
 * fits the screen. A failed step adds a phrase and the run goes on; only an unreadable RandR ends
 * it at once.
 */
#include "platform/x11/randr_layout.h"

#include <xcb/randr.h>

#include <algorithm>
#include <array>
#include <map>

#include "platform/x11/randr_monitors.h"
#include "platform/x11/xcb_reply.h"

namespace {

// A screen mode with its name, which readResources cuts from the reply's shared names block.
struct ModeInfo {
  std::uint32_t id = 0;
  int width = 0;
  int height = 0;
  std::string name;
};

// crtc is 0 when the output has none; modes are the ids the output offers.
struct OutputInfo {
  std::uint32_t id = 0;
  bool connected = false;
  std::uint32_t crtc = 0;
  std::vector<std::uint32_t> modes;
};

// mode 0 (XCB_NONE) means the CRTC is off, and fitScreen skips it; rotation 1 is RandR's ROTATE_0.
struct CrtcInfo {
  int x = 0;
  int y = 0;
  int width = 0;  // as shown: rotated and transformed
  int height = 0;
  std::uint32_t mode = 0;
  std::uint16_t rotation = 1;
  std::vector<std::uint32_t> outputs;
};

// What RandR shows now, with the ids it needs to change it.
struct Resources {
  // Passed to every info request and to set_crtc_config, which the server refuses when the
  // timestamp is stale.
  std::uint32_t configTime = 0;
  int width = 0;  // the screen's
  int height = 0;
  std::uint32_t primary = 0;
  std::vector<ModeInfo> modes;
  // Keyed by name because a snapshot names its outputs.
  std::map<std::string, OutputInfo> outputs;  // by name
  std::map<std::uint32_t, CrtcInfo> crtcs;
};

using Transform = std::array<std::int32_t, 9>;

// Row-major, matrix11 to matrix33; toXcb below is its inverse.
Transform toArray(const xcb_render_transform_t& t) {
  return {t.matrix11, t.matrix12, t.matrix13, t.matrix21, t.matrix22,
          t.matrix23, t.matrix31, t.matrix32, t.matrix33};
}

xcb_render_transform_t toXcb(const Transform& a) {
  return {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]};
}

// One round trip per output and per CRTC after the three first requests. A false from a later
// failed reply leaves `out` partly filled.
bool readResources(const XcbConnection& x, Resources& out) {
  xcb_connection_t* c = x.get();
  const XcbReply<xcb_randr_get_screen_resources_current_reply_t> res(
      xcb_randr_get_screen_resources_current_reply(c, xcb_randr_get_screen_resources_current(c, x.root()),
                                                   nullptr));
  const XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, x.root()), nullptr));
  const XcbReply<xcb_randr_get_output_primary_reply_t> primary(
      xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, x.root()), nullptr));
  // Any of the three missing means false, with `out` untouched.
  if (!res || !geometry || !primary) return false;
  out = {};
  out.configTime = res->config_timestamp;
  out.width = geometry->width;
  out.height = geometry->height;
  out.primary = primary->output;
  const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(res.get());
  // The names are one run of bytes with no separators. Each mode takes its name_len bytes in turn:
  // with "1920x10801280x720" and lengths 9 and 8, the modes get "1920x1080", then "1280x720".
  const char* names = reinterpret_cast<const char*>(xcb_randr_get_screen_resources_current_names(res.get()));
  const int nameBytes = xcb_randr_get_screen_resources_current_names_length(res.get());
  int at = 0;
  for (int i = 0; i < xcb_randr_get_screen_resources_current_modes_length(res.get()); ++i) {
    // Clamped to the bytes left, so a name_len too large cannot read past the block.
    const int length = std::min<int>(modes[i].name_len, nameBytes - at);
    out.modes.push_back({modes[i].id, modes[i].width, modes[i].height, std::string(names + at, length)});
    at += length;
  }
  const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(res.get());
  for (int i = 0; i < xcb_randr_get_screen_resources_current_outputs_length(res.get()); ++i) {
    const XcbReply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
        c, xcb_randr_get_output_info(c, outputs[i], res->config_timestamp), nullptr));
    if (!info) return false;
    // Disconnected and unknown outputs both count as not connected.
    OutputInfo o{outputs[i], info->connection == XCB_RANDR_CONNECTION_CONNECTED, info->crtc, {}};
    const xcb_randr_mode_t* offered = xcb_randr_get_output_info_modes(info.get());
    o.modes.assign(offered, offered + xcb_randr_get_output_info_modes_length(info.get()));
    // A second output of the same name would replace the first.
    out.outputs[std::string(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                            xcb_randr_get_output_info_name_length(info.get()))] = std::move(o);
  }
  const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(res.get());
  for (int i = 0; i < xcb_randr_get_screen_resources_current_crtcs_length(res.get()); ++i) {
    const XcbReply<xcb_randr_get_crtc_info_reply_t> info(
        xcb_randr_get_crtc_info_reply(c, xcb_randr_get_crtc_info(c, crtcs[i], res->config_timestamp), nullptr));
    if (!info) return false;
    CrtcInfo crtc{info->x, info->y, info->width, info->height, info->mode, info->rotation, {}};
    const xcb_randr_output_t* shown = xcb_randr_get_crtc_info_outputs(info.get());
    crtc.outputs.assign(shown, shown + xcb_randr_get_crtc_info_outputs_length(info.get()));
    out.crtcs[crtcs[i]] = std::move(crtc);
  }
  return true;
}

// Linear search; an off CRTC's mode 0 finds nothing, since X ids are never 0.
const ModeInfo* findMode(const Resources& r, std::uint32_t id) {
  const auto it = std::find_if(r.modes.begin(), r.modes.end(), [id](const ModeInfo& m) { return m.id == id; });
  return it == r.modes.end() ? nullptr : &*it;
}

// The current transform and filter name of the CRTC; false without a reply.
bool readTransform(xcb_connection_t* c, std::uint32_t crtc, Transform& transform, std::string& filter) {
  const XcbReply<xcb_randr_get_crtc_transform_reply_t> reply(
      xcb_randr_get_crtc_transform_reply(c, xcb_randr_get_crtc_transform(c, crtc), nullptr));
  if (!reply) return false;
  transform = toArray(reply->current_transform);
  filter.assign(xcb_randr_get_crtc_transform_current_filter_name(reply.get()),
                xcb_randr_get_crtc_transform_current_filter_name_length(reply.get()));
  return true;
}

// Empty when no output has the id, as for a primary of XCB_NONE.
std::string outputName(const Resources& r, std::uint32_t id) {
  for (const auto& [name, o] : r.outputs) {
    if (o.id == id) return name;
  }
  return std::string();
}

bool contains(const std::vector<std::uint32_t>& ids, std::uint32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Waits until the server has handled the checked request; true when it sent no error.
bool succeeded(xcb_connection_t* c, xcb_void_cookie_t cookie) {
  return !XcbReply<xcb_generic_error_t>(xcb_request_check(c, cookie));
}

// Scales the screen's physical size in proportion, rounded to nearest. With a 1920 px, 508 mm
// width, 3840 px gives (3840·508 + 960) / 1920 = 1016 mm; 0 when the screen reports no pixels.
std::uint16_t millimetres(const XcbConnection& x, int pixels, bool wide) {
  const xcb_screen_t* s = x.screen();
  const int px = wide ? s->width_in_pixels : s->height_in_pixels;
  const int mm = wide ? s->width_in_millimeters : s->height_in_millimeters;
  return px == 0 ? 0 : static_cast<std::uint16_t>((std::int64_t{pixels} * mm + px / 2) / px);
}

// The server refuses a size that would cut off an enabled CRTC, which is why Restore grows the
// screen first and shrinks it only last.
bool setScreenSize(const XcbConnection& x, int width, int height) {
  xcb_connection_t* c = x.get();
  return succeeded(c, xcb_randr_set_screen_size_checked(c, x.root(), static_cast<std::uint16_t>(width),
                                                       static_cast<std::uint16_t>(height),
                                                       millimetres(x, width, true), millimetres(x, height, false)));
}

// The mode for a recorded output: the same one where the server still has
// it, else one of the output's of the same name and size, else of the size.
std::uint32_t modeFor(const Resources& r, const OutputInfo& now, const SnapshotOutput& o) {
  const ModeInfo* same = findMode(r, o.mode);
  // The recorded id is kept only while it has the recorded size and the output still offers it.
  if (same && same->width == o.width && same->height == o.height && contains(now.modes, o.mode)) return o.mode;
  std::uint32_t sized = 0;
  for (const std::uint32_t id : now.modes) {
    const ModeInfo* m = findMode(r, id);
    if (!m || m->width != o.width || m->height != o.height) continue;
    // A name match wins over the first same-sized mode. For a recorded "1920x1080" whose id is
    // gone, offers of "1920x1080_60" and "1920x1080" at that size give the second; without it, the
    // first. 0 when no offer has the size.
    if (m->name == o.modeName) return id;
    if (sized == 0) sized = id;
  }
  return sized;
}

// The CRTC to show a recorded output again: the one it has, else the one it
// had while that shows nothing else.
std::uint32_t crtcFor(const Resources& r, const OutputInfo& now, const SnapshotOutput& o) {
  // 0 when the output has none and its recorded CRTC is gone or shows another output.
  if (now.crtc != 0) return now.crtc;
  const auto it = r.crtcs.find(o.crtc);
  return it != r.crtcs.end() && it->second.outputs.empty() ? o.crtc : 0;
}

class Restore {
 public:
  // Holds references, so the connection and snapshot must outlive it; restoreLayout makes one per
  // run.
  Restore(const XcbConnection& x, const LayoutSnapshot& layout) : x_(x), c_(x.get()), layout_(layout) {}

  std::vector<std::string> run() {
    // Looked up before removeMonitor deletes the monitor, while its name still finds it.
    if (!layout_.monitor.empty()) spares_ = monitorOutputs(c_, x_.root(), layout_.monitor);
    removeMonitor();
    // Read after the monitor's removal, so now_ holds what the rest of the run changes.
    if (!readResources(x_, now_)) return {"RandR does not answer"};
    // Grows only, to the larger of now and recorded, so that outputs fit at their recorded places.
    if (!growScreen()) failures_.push_back("the screen cannot hold the recorded layout");
    for (const SnapshotOutput& o : layout_.outputs) {
      // An output recorded off but on now is left on, unless it showed the monitor.
      if (o.on) placeOutput(o);
    }
    switchOffSpares();
    restorePrimary();
    // After the outputs are back on their recorded modes, since the server keeps a mode still in
    // use.
    removeAddedModes();
    // Last, so it can shrink once every CRTC is at its recorded place.
    fitScreen();
    return failures_;
  }

 private:
  void removeMonitor() {
    MonitorRegion region;
    // Nothing to do when the snapshot names no monitor or it is gone already.
    if (layout_.monitor.empty() || !findMonitor(c_, x_.root(), layout_.monitor, region)) return;
    // only_if_exists is set, so the name's atom is looked up and never made.
    const XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 1, static_cast<std::uint16_t>(layout_.monitor.size()), layout_.monitor.c_str()),
        nullptr));
    if (!atom || !succeeded(c_, xcb_randr_delete_monitor_checked(c_, x_.root(), atom->atom))) {
      failures_.push_back("the monitor " + layout_.monitor + " stays");
    }
  }

  bool growScreen() {
    // Now 1920x1080, recorded 3840x1080: the screen becomes 3840x1080; it never shrinks here.
    const int width = std::max(now_.width, layout_.width);
    const int height = std::max(now_.height, layout_.height);
    if (width == now_.width && height == now_.height) return true;
    return setScreenSize(x_, width, height);
  }

  void placeOutput(const SnapshotOutput& o) {
    const auto found = now_.outputs.find(o.name);
    if (found == now_.outputs.end() || !found->second.connected) {
      failures_.push_back(o.name + " is not connected");
      return;
    }
    const OutputInfo& output = found->second;
    const std::uint32_t crtc = crtcFor(now_, output, o);
    const std::uint32_t mode = modeFor(now_, output, o);
    if (crtc == 0 || mode == 0) {
      failures_.push_back(o.name + (crtc == 0 ? " has no CRTC" : " lacks its mode"));
      return;
    }
    Transform transform{};
    std::string filter;
    // Set when it cannot be read or differs. RandR applies a new transform only at the next
    // set_crtc_config, so `transformed` also forces that call below.
    const bool transformed = !readTransform(c_, crtc, transform, filter) || transform != o.transform;
    if (transformed &&
        !succeeded(c_, xcb_randr_set_crtc_transform_checked(
                           c_, crtc, toXcb(o.transform), static_cast<std::uint16_t>(o.filter.size()),
                           o.filter.c_str(), 0, nullptr))) {
      failures_.push_back(o.name + " keeps its transform");
    }
    const CrtcInfo& shown = now_.crtcs[crtc];
    // The outputs must be this one alone, so a CRTC that also shows a clone is set again.
    const bool same = shown.x == o.x && shown.y == o.y && shown.mode == mode && shown.rotation == o.rotation &&
                      shown.outputs == std::vector<std::uint32_t>{output.id};
    if (same && !transformed) return;
    const xcb_randr_output_t id = output.id;
    const XcbReply<xcb_randr_set_crtc_config_reply_t> reply(xcb_randr_set_crtc_config_reply(
        c_,
        xcb_randr_set_crtc_config(c_, crtc, XCB_CURRENT_TIME, now_.configTime, static_cast<std::int16_t>(o.x),
                                  static_cast<std::int16_t>(o.y), mode, o.rotation, 1, &id),
        nullptr));
    // A reply other than success, for instance for a stale configTime, leaves the CRTC as it was.
    if (!reply || reply->status != XCB_RANDR_SET_CONFIG_SUCCESS) failures_.push_back(o.name + " stays where it is");
  }

  // The outputs that showed the monitor, unless the record has them on.
  void switchOffSpares() {
    for (const std::uint32_t id : spares_) {
      // An id no longer among the outputs gives an empty name, which finds no output and is
      // skipped.
      const std::string name = outputName(now_, id);
      const auto recorded = std::find_if(layout_.outputs.begin(), layout_.outputs.end(),
                                         [&](const SnapshotOutput& o) { return o.name == name; });
      const auto output = now_.outputs.find(name);
      // Skipped when the record has it on, it is gone, or it has no CRTC already.
      if ((recorded != layout_.outputs.end() && recorded->on) || output == now_.outputs.end() ||
          output->second.crtc == 0) {
        continue;
      }
      const XcbReply<xcb_randr_set_crtc_config_reply_t> reply(xcb_randr_set_crtc_config_reply(
          c_,
          xcb_randr_set_crtc_config(c_, output->second.crtc, XCB_CURRENT_TIME, now_.configTime, 0, 0, XCB_NONE,
                                    XCB_RANDR_ROTATION_ROTATE_0, 0, nullptr),
          nullptr));
      if (!reply || reply->status != XCB_RANDR_SET_CONFIG_SUCCESS) failures_.push_back(name + " stays on");
    }
  }

  void restorePrimary() {
    std::uint32_t primary = XCB_NONE;
    // An empty recorded primary means none, XCB_NONE; a named one that is gone ends the step with
    // a failure.
    if (!layout_.primary.empty()) {
      const auto it = now_.outputs.find(layout_.primary);
      if (it == now_.outputs.end()) {
        failures_.push_back("the primary " + layout_.primary + " is gone");
        return;
      }
      primary = it->second.id;
    }
    // Set only when it differs from the current primary.
    if (primary == now_.primary) return;
    if (!succeeded(c_, xcb_randr_set_output_primary_checked(c_, x_.root(), primary))) {
      failures_.push_back("the primary stays " + outputName(now_, now_.primary));
    }
  }

  // Modes are taken off before they are destroyed: the server keeps a mode
  // that an output still offers.
  void removeAddedModes() {
    for (const SnapshotOutput& o : layout_.outputs) {
      const auto it = now_.outputs.find(o.name);
      if (it == now_.outputs.end()) continue;
      // A driver may give a spare output a monitor's modes once it was on;
      // the server refuses to take those off, and they are not ours.
      const bool spare = contains(spares_, it->second.id);
      for (const std::uint32_t mode : it->second.modes) {
        // Each mode the output offers now but did not offer in the record is taken off; a refusal
        // on a spare output is not reported.
        if (contains(o.offers, mode)) continue;
        if (!succeeded(c_, xcb_randr_delete_output_mode_checked(c_, it->second.id, mode)) && !spare) {
          failures_.push_back(o.name + " keeps an added mode");
        }
      }
    }
    // A mode that some other output or CRTC uses is refused, and stays.
    for (const ModeInfo& m : now_.modes) {
      // Each mode the record did not list is destroyed; a refusal is ignored.
      if (!contains(layout_.modes, m.id)) succeeded(c_, xcb_randr_destroy_mode_checked(c_, m.id));
    }
  }

  // The recorded size, or larger where an output turned on since needs it.
  void fitScreen() {
    // Read again, since the CRTCs have moved. A recorded 1920x1080 with a CRTC at x 1920, 1280
    // wide becomes 3200 wide.
    Resources after;
    if (!readResources(x_, after)) return;
    int width = layout_.width;
    int height = layout_.height;
    for (const auto& [id, crtc] : after.crtcs) {
      if (crtc.mode == XCB_NONE) continue;
      width = std::max(width, crtc.x + crtc.width);
      height = std::max(height, crtc.y + crtc.height);
    }
    if (width == after.width && height == after.height) return;
    if (!setScreenSize(x_, width, height)) failures_.push_back("the screen keeps its size");
  }

  const XcbConnection& x_;
  xcb_connection_t* c_;
  const LayoutSnapshot& layout_;
  Resources now_;
  // Ids of the outputs that showed the monitor when run began.
  std::vector<std::uint32_t> spares_;
  std::vector<std::string> failures_;
};

}  // namespace

// A failed transform read returns false with `out` partly filled.
bool readLayout(const XcbConnection& x, const std::string& monitor, LayoutSnapshot& out) {
  Resources r;
  if (!readResources(x, r)) return false;
  out = {};
  out.width = r.width;
  out.height = r.height;
  out.monitor = monitor;
  out.primary = outputName(r, r.primary);
  for (const ModeInfo& m : r.modes) out.modes.push_back(m.id);
  // Every output, the disconnected ones too: one of them may show the monitor.
  for (const auto& [name, now] : r.outputs) {
    SnapshotOutput o;
    o.name = name;
    o.offers = now.modes;
    const auto crtc = r.crtcs.find(now.crtc);
    // An output counts as on only when its CRTC's mode is among the screen's modes; a CRTC with
    // mode 0 leaves it off.
    const ModeInfo* mode = crtc == r.crtcs.end() ? nullptr : findMode(r, crtc->second.mode);
    if (mode) {
      o.on = true;
      o.crtc = now.crtc;
      o.mode = mode->id;
      o.modeName = mode->name;
      o.width = mode->width;
      o.height = mode->height;
      o.x = crtc->second.x;
      o.y = crtc->second.y;
      o.rotation = crtc->second.rotation;
      if (!readTransform(x.get(), now.crtc, o.transform, o.filter)) return false;
    }
    out.outputs.push_back(std::move(o));
  }
  return true;
}

std::vector<std::string> restoreLayout(const XcbConnection& x, const LayoutSnapshot& layout) {
  return Restore(x, layout).run();
}
