#pragma once

// What the X server reports drawn on the root window, gathered per RandR
// monitor between two captures of it: DAMAGE reports every drawing as raw
// rectangles (nothing to subtract, so no report can slip between a query and
// a reset), XFixes each change of the cursor's image, RandR each change of
// the screen, its CRTCs and outputs, MIT-SCREEN-SAVER the saver coming and
// going. The reports are read when a capture asks, from the connection's
// event queue; the capture's own round trips make sure that everything drawn
// before them is there.

#include <xcb/xcb.h>

#include <map>
#include <string>

#include "platform/screen.h"
#include "platform/x11/randr_monitors.h"
#include "platform/x11/xcb_connection.h"

class DamageTracker {
 public:
  // Asks the server for the reports on the connection's root; `cursorReports`
  // when the owner has XFixes (without it no cursor image is had, so none
  // can change). Without DAMAGE, every capture is told everything changed.
  DamageTracker(const XcbConnection& x, bool cursorReports);
  ~DamageTracker();
  DamageTracker(const DamageTracker&) = delete;
  DamageTracker& operator=(const DamageTracker&) = delete;

  // False when the server has no DAMAGE.
  bool tracking() const { return damage_ != 0; }

  // What changed on the monitor `name`, now at `region`, since the last call
  // for it; starts afresh from here.
  ScreenChanges take(const std::string& name, const MonitorRegion& region);

 private:
  struct Record {
    MonitorRegion region;
    ScreenChanges changes;
  };

  // Reads every report that has arrived.
  void readReports();
  void damaged(const xcb_rectangle_t& area);
  void everythingChanged(ScreenChanges::Everything cause);

  const XcbConnection& x_;
  std::uint32_t damage_ = 0;
  std::uint8_t damageEvent_ = 0;
  std::uint8_t damageOpcode_ = 0;
  std::uint8_t randrEvent_ = 0;
  std::uint8_t xfixesEvent_ = 0;
  std::uint8_t saverEvent_ = 0;
  bool cursorReports_ = false;
  bool randr_ = false;
  bool saver_ = false;
  std::map<std::string, Record> records_;
};
