/*
 * Reads the X server's own view of its RandR layout over a test's connection, independently of the
 * backend under test. Each query sends one request for the monitors, screen resources or root
 * geometry. Where names are needed it adds a further request for each atom or output. A failed
 * reply yields an empty result (empty vector, false or zero size) rather than an error. The
 * monitor queries feed NamedMonitor values, which gtest compares with operator== and prints with
 * PrintTo.
 */
#include "randr_answers.h"

#include <xcb/randr.h>

#include <ostream>

#include "platform/x11/xcb_reply.h"

// Compares the name, the primary flag and all four fields of the place, so two monitors match only
// when the whole rectangle matches.
bool operator==(const NamedMonitor& a, const NamedMonitor& b) {
  return a.name == b.name && a.primary == b.primary && a.place.x == b.place.x &&
         a.place.y == b.place.y && a.place.width == b.place.width && a.place.height == b.place.height;
}

// gtest's print hook; a primary 1920x1200 monitor at (1920, 0) named DUMMY1 prints as "DUMMY1*
// 1920x1200+1920+0".
void PrintTo(const NamedMonitor& m, std::ostream* os) {
  *os << m.name << (m.primary ? "*" : "") << " " << m.place.width << "x" << m.place.height << "+"
      << m.place.x << "+" << m.place.y;
}

namespace {

// Turns a monitor's name atom back into text with one round trip; an empty string when the server
// gives no reply.
std::string atomName(xcb_connection_t* c, xcb_atom_t atom) {
  const XcbReply<xcb_get_atom_name_reply_t> name(
      xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
  if (!name) return {};
  // The atom name is not NUL-terminated, so its length comes from the reply.
  return {xcb_get_atom_name_name(name.get()),
          static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get()))};
}

}  // namespace

std::vector<NamedMonitor> activeMonitors(const XcbConnection& x) {
  std::vector<NamedMonitor> out;
  xcb_connection_t* c = x.get();
  const XcbReply<xcb_randr_get_monitors_reply_t> monitors(
      xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, x.root(), 1), nullptr));
  if (!monitors) return out;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
       xcb_randr_monitor_info_next(&it)) {
    // Each monitor costs an extra atom-name round trip.
    out.push_back({atomName(c, it.data->name),
                   {it.data->x, it.data->y, it.data->width, it.data->height},
                   it.data->primary != 0});
  }
  return out;
}

// Fetches every active monitor and returns the first whose name matches, or a value-initialized
// region.
MonitorRegion monitorPlace(const XcbConnection& x, const std::string& name) {
  for (const NamedMonitor& m : activeMonitors(x)) {
    if (m.name == name) return m.place;
  }
  return {};
}

std::vector<std::string> serverModeNames(const XcbConnection& x) {
  std::vector<std::string> names;
  xcb_connection_t* c = x.get();
  const XcbReply<xcb_randr_get_screen_resources_reply_t> res(
      xcb_randr_get_screen_resources_reply(c, xcb_randr_get_screen_resources(c, x.root()), nullptr));
  if (!res) return names;
  const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_modes(res.get());
  // The names of all modes are packed back to back without terminators; with lengths 9 and 8, the
  // first name is bytes 0-8 and the second bytes 9-16, so the cursor must advance by each length
  // in order.
  const char* text = reinterpret_cast<const char*>(xcb_randr_get_screen_resources_names(res.get()));
  for (int i = 0; i < xcb_randr_get_screen_resources_modes_length(res.get()); ++i) {
    names.emplace_back(text, modes[i].name_len);
    text += modes[i].name_len;
  }
  return names;
}

// For each output whose name matches, every mode id it offers is looked up in the screen's mode
// list and written as "WxH". Two modes of the same size but different timings give the same string
// twice.
std::vector<std::string> outputModeSizes(const XcbConnection& x, const std::string& output) {
  std::vector<std::string> sizes;
  xcb_connection_t* c = x.get();
  const XcbReply<xcb_randr_get_screen_resources_reply_t> res(
      xcb_randr_get_screen_resources_reply(c, xcb_randr_get_screen_resources(c, x.root()), nullptr));
  if (!res) return sizes;
  const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_modes(res.get());
  const int modeCount = xcb_randr_get_screen_resources_modes_length(res.get());
  const xcb_randr_output_t* ids = xcb_randr_get_screen_resources_outputs(res.get());
  for (int i = 0; i < xcb_randr_get_screen_resources_outputs_length(res.get()); ++i) {
    const XcbReply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
        c, xcb_randr_get_output_info(c, ids[i], res->config_timestamp), nullptr));
    if (!info) continue;
    const std::string name(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                           xcb_randr_get_output_info_name_length(info.get()));
    if (name != output) continue;
    const xcb_randr_mode_t* offered = xcb_randr_get_output_info_modes(info.get());
    for (int m = 0; m < xcb_randr_get_output_info_modes_length(info.get()); ++m) {
      for (int k = 0; k < modeCount; ++k) {
        if (modes[k].id == offered[m])
          sizes.push_back(std::to_string(modes[k].width) + "x" + std::to_string(modes[k].height));
      }
    }
  }
  return sizes;
}

namespace {

std::string outputName(xcb_connection_t* c, xcb_randr_output_t output) {
  const XcbReply<xcb_randr_get_output_info_reply_t> info(
      xcb_randr_get_output_info_reply(c, xcb_randr_get_output_info(c, output, XCB_CURRENT_TIME), nullptr));
  if (!info) return {};
  return {reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
          static_cast<std::size_t>(xcb_randr_get_output_info_name_length(info.get()))};
}

}  // namespace

std::vector<std::string> shownOutputs(const XcbConnection& x) {
  std::vector<std::string> names;
  xcb_connection_t* c = x.get();
  const XcbReply<xcb_randr_get_screen_resources_reply_t> res(
      xcb_randr_get_screen_resources_reply(c, xcb_randr_get_screen_resources(c, x.root()), nullptr));
  if (!res) return names;
  const xcb_randr_output_t* ids = xcb_randr_get_screen_resources_outputs(res.get());
  for (int i = 0; i < xcb_randr_get_screen_resources_outputs_length(res.get()); ++i) {
    const XcbReply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
        c, xcb_randr_get_output_info(c, ids[i], res->config_timestamp), nullptr));
    // Only outputs driven by a CRTC count. The name comes from a second output-info request made
    // at the current time.
    if (info && info->crtc != XCB_NONE) names.push_back(outputName(c, ids[i]));
  }
  return names;
}

std::vector<std::string> monitorOutputs(const XcbConnection& x, const std::string& name) {
  std::vector<std::string> names;
  xcb_connection_t* c = x.get();
  const XcbReply<xcb_randr_get_monitors_reply_t> monitors(
      xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, x.root(), 0), nullptr));
  if (!monitors) return names;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
       xcb_randr_monitor_info_next(&it)) {
    if (atomName(c, it.data->name) != name) continue;
    const xcb_randr_output_t* outputs = xcb_randr_monitor_info_outputs(it.data);
    for (int i = 0; i < xcb_randr_monitor_info_outputs_length(it.data); ++i) {
      names.push_back(outputName(c, outputs[i]));
    }
  }
  return names;
}

bool hasDummyHeads(const XcbConnection& x) {
  xcb_connection_t* c = x.get();
  const XcbReply<xcb_randr_get_screen_resources_reply_t> res(
      xcb_randr_get_screen_resources_reply(c, xcb_randr_get_screen_resources(c, x.root()), nullptr));
  // Short-circuits: the DUMMY2 lookup runs only when the resources arrived and list at least three
  // outputs.
  return res && xcb_randr_get_screen_resources_outputs_length(res.get()) >= 3 &&
         !outputModeSizes(x, "DUMMY2").empty();
}

RootSize rootSize(const XcbConnection& x) {
  const XcbReply<xcb_get_geometry_reply_t> g(
      xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), x.root()), nullptr));
  // A zero size when the geometry request fails.
  return g ? RootSize{g->width, g->height} : RootSize{};
}
