/*
 * Looks up RandR monitors by name, comparing the server's atom for that name against each
 * monitor's name atom. findMonitor asks only for active monitors and gives back the rectangle.
 * monitorOutputs asks for every monitor and gives back its output ids. Neither interns a new atom.
 * A process-wide counter lets the code that caches monitor rectangles see when one was added or
 * removed.
 */
#include "platform/x11/randr_monitors.h"

#include <xcb/randr.h>

#include <atomic>
#include <string>

#include "platform/x11/xcb_reply.h"

bool findMonitor(xcb_connection_t* c, xcb_window_t root, std::string_view name, MonitorRegion& out) {
  const std::string text(name);
  // The server names an output's monitor when first asked for the monitors;
  // only an existing atom can name one, and asking must not create it.
  const XcbReply<xcb_randr_get_monitors_reply_t> monitors(
      xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
  if (!monitors) return false;
  const XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(text.size()), text.c_str()), nullptr));
  // No atom of that name means no monitor can carry it.
  if (!atom || atom->atom == XCB_ATOM_NONE) return false;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
       xcb_randr_monitor_info_next(&it)) {
    // Names are matched by atom, not by string.
    if (it.data->name != atom->atom) continue;
    // `out` is written only on a match; on false it keeps what it held.
    out = {it.data->x, it.data->y, it.data->width, it.data->height};
    return true;
  }
  return false;
}

std::vector<std::uint32_t> monitorOutputs(xcb_connection_t* c, xcb_window_t root, std::string_view name) {
  const std::string text(name);
  const XcbReply<xcb_randr_get_monitors_reply_t> monitors(
      xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 0), nullptr));
  const XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(text.size()), text.c_str()), nullptr));
  // Both requests are sent before either reply is checked.
  if (!monitors || !atom || atom->atom == XCB_ATOM_NONE) return {};
  for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
       xcb_randr_monitor_info_next(&it)) {
    if (it.data->name != atom->atom) continue;
    const xcb_randr_output_t* outputs = xcb_randr_monitor_info_outputs(it.data);
    // A monitor made of no output yields an empty vector here.
    return {outputs, outputs + xcb_randr_monitor_info_outputs_length(it.data)};
  }
  return {};
}

namespace {
// Atomic, so any thread may note a change; it starts at 0 and only grows.
std::atomic<std::uint64_t> changes{0};
}

void noteMonitorChange() { ++changes; }

// Readers keep the value they last saw and compare it with this one, as extensionMonitor and
// devices do.
std::uint64_t monitorChanges() { return changes; }
