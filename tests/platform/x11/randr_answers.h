#pragma once

// What the X server itself says of its layout, read apart from the backend
// under test: every active RandR monitor (each enabled output has one) and
// the modes the server knows.

#include <string>
#include <vector>

#include "platform/x11/randr_monitors.h"
#include "platform/x11/xcb_connection.h"

struct NamedMonitor {
  std::string name;
  MonitorRegion place;
  bool primary = false;
};

bool operator==(const NamedMonitor& a, const NamedMonitor& b);
void PrintTo(const NamedMonitor& m, std::ostream* os);

// In the server's order.
std::vector<NamedMonitor> activeMonitors(const XcbConnection& x);
// The named monitor's place; width 0 when there is none.
MonitorRegion monitorPlace(const XcbConnection& x, const std::string& name);
// Every mode the server knows, by name.
std::vector<std::string> serverModeNames(const XcbConnection& x);
// The sizes ("WxH") an output offers.
std::vector<std::string> outputModeSizes(const XcbConnection& x, const std::string& output);
// The outputs a CRTC shows, in the server's order.
std::vector<std::string> shownOutputs(const XcbConnection& x);
// The outputs the named monitor (active or not) is made of.
std::vector<std::string> monitorOutputs(const XcbConnection& x, const std::string& name);
// Xorg with the dummy driver: three outputs on at least, a mode on the third.
bool hasDummyHeads(const XcbConnection& x);
struct RootSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const RootSize&, const RootSize&) = default;
};
RootSize rootSize(const XcbConnection& x);
