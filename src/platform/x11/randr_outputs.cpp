// RandrDisplays reading the desktop: the connected outputs with their modes
// and CRTCs, and the display devices made of them and the extension display.
#include <xcb/randr.h>

#include <algorithm>
#include <cstdlib>

#include "platform/x11/randr_displays.h"
#include "platform/x11/xcb_reply.h"

namespace {

// Every mode modeOf builds carries these fields; readDevices adds the position to the current
// mode.
constexpr std::uint32_t kModeFields = DisplayMode::kBitsPerPel | DisplayMode::kPelsWidth |
                                      DisplayMode::kPelsHeight | DisplayMode::kDisplayFrequency;


// Rate = dot_clock × unit / (htotal × vtotal), rounded to nearest by adding half the divisor. For
// 148500000 Hz with 2200 × 1125 = 2475000 dots, unit 1 gives 60 and unit 1000 gives 60000. Zero
// totals give 0.
std::uint32_t refreshOf(const xcb_randr_mode_info_t& m, std::uint64_t unit) {
  const std::uint64_t dots = std::uint64_t{m.htotal} * m.vtotal;
  return dots == 0 ? 0 : static_cast<std::uint32_t>((m.dot_clock * unit + dots / 2) / dots);
}

DisplayMode modeOf(std::uint32_t bitsPerPixel, LayoutSize size, std::uint32_t frequency) {
  DisplayMode mode;
  mode.fields = kModeFields;
  mode.bitsPerPel = bitsPerPixel;
  mode.pelsWidth = static_cast<std::uint32_t>(size.width);
  mode.pelsHeight = static_cast<std::uint32_t>(size.height);
  mode.displayFrequency = frequency;
  return mode;
}

}  // namespace

// Always asks the server, bypassing the outputs_ cache. Disconnected outputs are skipped entirely.
// o.crtc is set only when the CRTC shows a mode, and the rest of the code reads crtc 0 as off.
std::vector<RandrDisplays::Output> RandrDisplays::readOutputs() const {
  std::vector<Output> outputs;
  xcb_connection_t* c = x_.get();
  const XcbReply<xcb_randr_get_screen_resources_current_reply_t> res(
      xcb_randr_get_screen_resources_current_reply(
          c, xcb_randr_get_screen_resources_current(c, x_.root()), nullptr));
  // Resources unreadable: no outputs.
  if (!res) return outputs;
  const XcbReply<xcb_randr_get_output_primary_reply_t> primary(
      xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, x_.root()), nullptr));
  const xcb_randr_mode_info_t* modeInfos = xcb_randr_get_screen_resources_current_modes(res.get());
  const int modeCount = xcb_randr_get_screen_resources_current_modes_length(res.get());
  const xcb_randr_output_t* ids = xcb_randr_get_screen_resources_current_outputs(res.get());
  for (int i = 0; i < xcb_randr_get_screen_resources_current_outputs_length(res.get()); ++i) {
    const XcbReply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
        c, xcb_randr_get_output_info(c, ids[i], res->config_timestamp), nullptr));
    // The spare output showing the extension display is part of that display.
    if (!info || info->connection != XCB_RANDR_CONNECTION_CONNECTED || ids[i] == spare_.output()) continue;
    Output o;
    o.id = ids[i];
    o.name.assign(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                  xcb_randr_get_output_info_name_length(info.get()));
    // A failed primary query leaves every output not primary.
    o.primary = primary && primary->output == ids[i];
    const xcb_randr_mode_t* modes = xcb_randr_get_output_info_modes(info.get());
    for (int m = 0; m < xcb_randr_get_output_info_modes_length(info.get()); ++m) {
      // Each offered mode id is looked up in the screen's mode table; an id absent from it is
      // skipped.
      for (int k = 0; k < modeCount; ++k) {
        if (modeInfos[k].id != modes[m]) continue;
        const xcb_randr_mode_info_t& info = modeInfos[k];
        // The rate is kept both in Hz and in millihertz, the latter for restoring layouts.
        o.modes.push_back({info.id, {info.width, info.height}, refreshOf(info, 1), refreshOf(info, 1000)});
      }
    }
    if (info->crtc != XCB_NONE) {
      const XcbReply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(
          c, xcb_randr_get_crtc_info(c, info->crtc, res->config_timestamp), nullptr));
      if (crtc && crtc->mode != XCB_NONE) {
        o.crtc = info->crtc;
        // The config time is kept for setCrtc, which the server checks against its own.
        o.configTime = res->config_timestamp;
        o.place = {crtc->x, crtc->y, crtc->width, crtc->height};  // rotated and scaled
        o.modeId = crtc->mode;
        o.rotation = crtc->rotation;
      }
    }
    outputs.push_back(std::move(o));
  }
  // Without a primary output the server treats the first one on the desktop as it.
  if (std::none_of(outputs.begin(), outputs.end(), [](const Output& o) { return o.primary; })) {
    const auto first = std::find_if(outputs.begin(), outputs.end(), [](const Output& o) { return o.crtc != 0; });
    // Only the copy in this list is marked; the server's primary is left unset.
    if (first != outputs.end()) first->primary = true;
  }
  return outputs;
}

// Const but fills mutable caches. Every queued event is discarded. Any event, or an empty cache,
// triggers a fresh read and bumps outputsRead_, the counter the other caches compare against.
const std::vector<RandrDisplays::Output>& RandrDisplays::outputs() const {
  bool changed = !outputs_;
  // RandR's notices are all this connection selects; any event at all (an
  // error of a request not checked too) only costs one more read.
  while (xcb_generic_event_t* event = xcb_poll_for_event(x_.get())) {
    std::free(event);
    changed = true;
  }
  if (changed) {
    outputs_ = readOutputs();
    ++outputsRead_;
  }
  return *outputs_;
}

// Asks the server again only when the outputs were re-read or a monitor change was noted since the
// last ask. Otherwise it returns the stored region and state.
bool RandrDisplays::extensionMonitor(MonitorRegion& out) const {
  Extension& e = extension_;
  if (!e.read || e.outputsAt != outputsRead_ || e.monitorsAt != monitorChanges()) {
    e.outputsAt = outputsRead_;
    e.monitorsAt = monitorChanges();
    e.attached = findMonitor(x_.get(), x_.root(), kExtensionName, e.region);
    e.read = true;
  }
  out = e.region;
  return e.attached;
}

const std::vector<RandrDisplays::Device>& RandrDisplays::devices() const {
  outputs();  // takes in RandR's notices first
  // The cache holds while both counters match those it was built under.
  if (!devices_ || devicesAt_ != std::pair{outputsRead_, monitorChanges()}) {
    devices_ = readDevices();
    devicesAt_ = {outputsRead_, monitorChanges()};
  }
  return *devices_;
}

// One device per listed output, with the sizes and rates offeredSizes derives from its modes under
// its rotation. The extension display is appended last, offering each panel size with frequency 0.
std::vector<RandrDisplays::Device> RandrDisplays::readDevices() const {
  std::vector<Device> devices;
  for (const Output& o : outputs()) {
    Device d;
    d.name = o.name;
    d.primary = o.primary;
    std::uint32_t frequency = 0;
    std::vector<OfferedSize> modes;
    for (const Mode& m : o.modes) {
      modes.push_back({m.size, m.frequency});
      if (m.id == o.modeId) frequency = m.frequency;
    }
    for (const OfferedSize& offered : offeredSizes(modes, o.rotation)) {
      d.modes.push_back(modeOf(bitsPerPixel_, offered.size, offered.hz));
    }
    d.current.attached = o.crtc != 0;
    d.current.mode = modeOf(bitsPerPixel_, {}, 0);
    d.current.mode.fields |= DisplayMode::kPosition;
    if (d.current.attached) {
      d.current.mode.positionX = o.place.x;
      d.current.mode.positionY = o.place.y;
      d.current.mode.pelsWidth = static_cast<std::uint32_t>(o.place.width);
      d.current.mode.pelsHeight = static_cast<std::uint32_t>(o.place.height);
      // Stays 0 when the CRTC's mode is not among the output's modes.
      d.current.mode.displayFrequency = frequency;
    }
    devices.push_back(std::move(d));
  }
  Device ext;
  ext.name = kExtensionName;
  ext.extension = true;
  for (LayoutSize size : kPanelSizes) ext.modes.push_back(modeOf(bitsPerPixel_, size, 0));
  MonitorRegion r;
  ext.current.attached = extensionMonitor(r);
  ext.current.mode = modeOf(bitsPerPixel_, {}, 0);
  ext.current.mode.fields |= DisplayMode::kPosition;
  if (ext.current.attached) {
    ext.current.mode.positionX = r.x;
    ext.current.mode.positionY = r.y;
    ext.current.mode.pelsWidth = static_cast<std::uint32_t>(r.width);
    ext.current.mode.pelsHeight = static_cast<std::uint32_t>(r.height);
  }
  devices.push_back(std::move(ext));
  return devices;
}

// Reads the server directly, with no cache. It lists only outputs with a CRTC, each with its
// current mode's size and millihertz rate, and lists the extension monitor only while it is
// active.
DisplayLayout RandrDisplays::readLayout() const {
  DisplayLayout layout;
  for (const Output& o : readOutputs()) {
    if (o.crtc == 0) continue;
    OutputLayout out{o.name, o.place.x, o.place.y, 0, 0, 0, o.rotation, o.primary};
    for (const Mode& m : o.modes) {
      if (m.id != o.modeId) continue;
      out.modeWidth = m.size.width;
      out.modeHeight = m.size.height;
      out.refreshMilliHz = m.refreshMilliHz;
    }
    layout.outputs.push_back(std::move(out));
  }
  MonitorRegion r;
  if (findMonitor(x_.get(), x_.root(), kExtensionName, r)) {
    layout.monitors.push_back({kExtensionName, r.x, r.y, r.width, r.height});
  }
  return layout;
}
