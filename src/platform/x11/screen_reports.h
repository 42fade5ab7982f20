#pragma once

// What the X server reports about the screen, read from a connection's event
// queue without asking: DAMAGE each drawing on the root window as raw
// rectangles (nothing to subtract, so no report can slip between a query and
// a reset), XFixes each change of the cursor's image, RandR each change of
// the screen, its CRTCs and outputs, MIT-SCREEN-SAVER the saver coming and
// going. From them: what changed on each RandR monitor between two captures
// of it, and whether the monitors' rectangles and the cursor's image read
// before still hold. The reports are those the connection has read: a round
// trip on it (the capture's pointer query) brings in everything before it.

#include <xcb/xcb.h>

#include <map>
#include <string>

#include "platform/screen.h"
#include "platform/x11/randr_monitors.h"
#include "platform/x11/xcb_connection.h"

class ScreenReports {
 public:
  // Asks the server for the reports on the connection's root; `cursorReports`
  // when the owner has XFixes (without it no cursor image is had, so none
  // can change).
  ScreenReports(const XcbConnection& x, bool cursorReports);
  ~ScreenReports();
  ScreenReports(const ScreenReports&) = delete;
  ScreenReports& operator=(const ScreenReports&) = delete;

  // False when the server has no DAMAGE: every capture is then told that
  // everything changed.
  bool tracking() const { return damage_ != 0; }

  // Takes in the reports the connection has read: a round trip on it (a
  // capture's pointer query) reads everything the server sent before.
  void update() { takeIn(xcb_poll_for_queued_event); }
  // Takes in as well what has arrived on the connection since it last read.
  void readArrived() { takeIn(xcb_poll_for_event); }

  // What changed on the monitor `name`, now at `region`, since the last call
  // for it; starts afresh from here.
  ScreenChanges take(const std::string& name, const MonitorRegion& region);

  // The rows drawn on the monitor `name` since its last take(), when that is
  // all that changed there; false otherwise.
  bool drawnRows(const std::string& name, int& top, int& bottom) const;

  // Reports read so far: a copy made before the count grew may miss them.
  std::uint64_t reportsRead() const { return reportsRead_; }

  // The monitor's rectangle: the one read before while neither RandR nor this
  // process changed the monitors since, else read now. False when there is
  // no such monitor.
  bool monitor(const std::string& name, MonitorRegion& out);

  // True while the cursor's image is the one last fetched (see cursorFetched).
  bool cursorAsFetched() const { return cursorReports_ && cursorAsFetched_; }
  void cursorFetched() { cursorAsFetched_ = true; }

 private:
  struct Record {
    MonitorRegion region;
    ScreenChanges changes;
  };

  void takeIn(xcb_generic_event_t* (*next)(xcb_connection_t*));
  void damaged(const xcb_rectangle_t& area);
  void everythingChanged(ScreenChanges::Everything cause);

  const XcbConnection& x_;
  std::uint32_t damage_ = 0;
  std::uint8_t damageEvent_ = 0;
  std::uint8_t damageOpcode_ = 0;
  std::uint8_t randrEvent_ = 0;
  std::uint8_t xfixesEvent_ = 0;
  std::uint8_t saverEvent_ = 0;
  bool randr_ = false;
  bool cursorReports_ = false;
  bool saver_ = false;
  bool cursorAsFetched_ = false;
  std::uint64_t reportsRead_ = 0;
  std::map<std::string, Record> records_;
  // The monitors' rectangles as last read, and this process's count of
  // monitor changes then.
  std::map<std::string, MonitorRegion> monitors_;
  std::uint64_t monitorsAt_ = 0;
};
