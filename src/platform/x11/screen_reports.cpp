/*
 * Subscribes at construction to the extensions the server offers, then turns the events queued on
 * the connection into records per monitor. takeIn drains events through a poll function it is
 * given. DAMAGE rectangles widen the drawn band of each monitor they overlap. RandR, screen-saver
 * and DAMAGE-error events mark records as wholly changed, and RandR events also drop the cached
 * monitor rectangles. take hands a record's changes to the caller and resets them, so each report
 * reaches the next capture of each monitor exactly once.
 */
#include "platform/x11/screen_reports.h"

#include <xcb/damage.h>
#include <xcb/randr.h>
#include <xcb/screensaver.h>
#include <xcb/xfixes.h>

#include <algorithm>

#include "platform/x11/xcb_reply.h"

namespace {

using Everything = ScreenChanges::Everything;

// Strips the top bit that marks an event sent by another client, so sent events are matched by
// type too.
constexpr std::uint8_t kResponseTypeMask = 0x7F;  // without the sent-by-a-client bit
// An error arriving among the events has response type 0.
constexpr std::uint8_t kErrorResponse = 0;
constexpr std::uint32_t kRandrMajor = 1;
constexpr std::uint32_t kRandrMinor = 5;
constexpr std::uint32_t kDamageMajor = 1;
constexpr std::uint32_t kDamageMinor = 1;
constexpr std::uint8_t kSaverMajor = 1;
constexpr std::uint8_t kSaverMinor = 1;

// The extension's data when the server has it; null otherwise.
const xcb_query_extension_reply_t* extension(xcb_connection_t* c, xcb_extension_t* id) {
  // Null is returned when the query fails, and present is unset when the server lacks the
  // extension; both give null here.
  const xcb_query_extension_reply_t* e = xcb_get_extension_data(c, id);
  return e && e->present ? e : nullptr;
}

}  // namespace

// A failed version query leaves that extension off: its flag stays false (damage_ stays 0 for
// DAMAGE), so takeIn ignores events that would match its base.
ScreenReports::ScreenReports(const XcbConnection& x, bool cursorReports) : x_(x) {
  xcb_connection_t* c = x_.get();
  const xcb_window_t root = x_.root();
  // Each extension answers only a client that has said which version it speaks.
  if (const auto* damage = extension(c, &xcb_damage_id);
      damage && XcbReply<xcb_damage_query_version_reply_t>(xcb_damage_query_version_reply(
                    c, xcb_damage_query_version(c, kDamageMajor, kDamageMinor), nullptr))) {
    damageEvent_ = damage->first_event;
    damageOpcode_ = damage->major_opcode;
    damage_ = xcb_generate_id(c);
    xcb_damage_create(c, damage_, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
  }
  if (const auto* randr = extension(c, &xcb_randr_id);
      randr && XcbReply<xcb_randr_query_version_reply_t>(xcb_randr_query_version_reply(
                   c, xcb_randr_query_version(c, kRandrMajor, kRandrMinor), nullptr))) {
    randr_ = true;
    randrEvent_ = randr->first_event;
    xcb_randr_select_input(c, root,
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
  }
  // No version query is made here: the owner passes cursorReports true only after its own XFixes
  // version query has succeeded.
  if (const auto* xfixes = extension(c, &xcb_xfixes_id); xfixes && cursorReports) {
    cursorReports_ = true;
    xfixesEvent_ = xfixes->first_event;
    xcb_xfixes_select_cursor_input(c, root, XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
  }
  if (const auto* saver = extension(c, &xcb_screensaver_id);
      saver && XcbReply<xcb_screensaver_query_version_reply_t>(xcb_screensaver_query_version_reply(
                   c, xcb_screensaver_query_version(c, kSaverMajor, kSaverMinor), nullptr))) {
    saver_ = true;
    saverEvent_ = saver->first_event;
    xcb_screensaver_select_input(c, root,
                                 XCB_SCREENSAVER_EVENT_NOTIFY_MASK | XCB_SCREENSAVER_EVENT_CYCLE_MASK);
  }
  // One flush sends all the subscriptions; nothing waits for an answer.
  xcb_flush(c);
}

ScreenReports::~ScreenReports() {
  // Without DAMAGE there is no damage object on the server to destroy.
  if (!damage_) return;
  xcb_damage_destroy(x_.get(), damage_);
  xcb_flush(x_.get());
}

ScreenChanges ScreenReports::take(const std::string& name, const MonitorRegion& region) {
  // With no DAMAGE every capture gets NoDamage, and no record is kept.
  if (!tracking()) return {Everything::NoDamage};
  update();
  // A first call creates the record and returns its default-made changes, with no geometry check,
  // since there is no earlier region to compare.
  const auto [it, first] = records_.try_emplace(name);
  Record& r = it->second;
  // A moved or resized monitor turns a record that held only drawn rows into Geometry, since its
  // band is in the old region's coordinates; a cause already set is kept.
  if (!first && r.region != region && r.changes.everything == Everything::No) {
    r.changes.everything = Everything::Geometry;
  }
  const ScreenChanges taken = r.changes;
  r.region = region;
  // Resetting to an empty band (top == bottom) is what damaged() tests for before starting a new
  // band.
  r.changes = ScreenChanges{Everything::No, 0, 0, 0, 0, false};
  return taken;
}

bool ScreenReports::drawnRows(const std::string& name, int& top, int& bottom) const {
  const auto it = records_.find(name);
  // Rows are offered only when nothing but drawing happened, and a true result needs a non-empty
  // band: top 0 and bottom 0 right after a take give false.
  if (it == records_.end() || it->second.changes.everything != Everything::No) return false;
  top = it->second.changes.top;
  bottom = it->second.changes.bottom;
  return top < bottom;
}

bool ScreenReports::monitor(const std::string& name, MonitorRegion& out) {
  update();
  // The cache is dropped when there is no RandR (no event would clear it) or when this process has
  // changed monitors since the cache was filled.
  if (!randr_ || monitorsAt_ != monitorChanges()) monitors_.clear();
  if (const auto known = monitors_.find(name); known != monitors_.end()) {
    out = known->second;
    return true;
  }
  // The count is recorded with the read, so the next call can tell whether this process has
  // changed monitors since.
  monitorsAt_ = monitorChanges();
  if (!findMonitor(x_.get(), x_.root(), name, out)) return false;
  monitors_[name] = out;
  return true;
}

// Every event found, of any kind, raises reportsRead_; a prefetch compares this count to tell
// whether anything came in after it was asked for.
void ScreenReports::takeIn(xcb_generic_event_t* (*next)(xcb_connection_t*)) {
  xcb_connection_t* c = x_.get();
  while (const XcbReply<xcb_generic_event_t> event{next(c)}) {
    ++reportsRead_;
    const std::uint8_t type = event->response_type & kResponseTypeMask;
    if (damage_ && type == damageEvent_ + XCB_DAMAGE_NOTIFY) {
      // One drawing may come as several rectangles (the level's top bit says
      // more follow); each is taken as it comes.
      damaged(reinterpret_cast<const xcb_damage_notify_event_t*>(event.get())->area);
    } else if (randr_ && type == randrEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY) {
      everythingChanged(Everything::Geometry);
      monitors_.clear();
    } else if (randr_ && type == randrEvent_ + XCB_RANDR_NOTIFY) {
      everythingChanged(Everything::Outputs);
      monitors_.clear();
    } else if (saver_ && type == saverEvent_ + XCB_SCREENSAVER_NOTIFY) {
      everythingChanged(Everything::ScreenSaver);
    } else if (cursorReports_ && type == xfixesEvent_ + XCB_XFIXES_CURSOR_NOTIFY) {
      // A cursor change marks every monitor's record, and the image fetched before no longer
      // holds.
      for (auto& [name, r] : records_) r.changes.cursorShape = true;
      cursorAsFetched_ = false;
    } else if (type == kErrorResponse && damage_ &&
               reinterpret_cast<const xcb_generic_error_t*>(event.get())->major_code == damageOpcode_) {
      everythingChanged(Everything::LostReport);
    }
  }
  // A broken connection reports nothing more.
  if (xcb_connection_has_error(c)) everythingChanged(Everything::LostReport);
}

// The rectangle is clipped to each monitor and moved into its coordinates. For x 1900, width 100
// on a monitor at x 1920, width 1920, this gives left 0 and right 80. The band then becomes one
// bounding box that also covers the earlier band.
void ScreenReports::damaged(const xcb_rectangle_t& area) {
  for (auto& [name, r] : records_) {
    const MonitorRegion& m = r.region;
    const int left = std::max<int>(area.x, m.x) - m.x;
    const int right = std::min<int>(area.x + area.width, m.x + m.width) - m.x;
    const int top = std::max<int>(area.y, m.y) - m.y;
    const int bottom = std::min<int>(area.y + area.height, m.y + m.height) - m.y;
    if (left >= right || top >= bottom) continue;
    ScreenChanges& changes = r.changes;
    // An empty band starts afresh rather than growing from the zeros left by the reset.
    if (changes.top >= changes.bottom) {
      changes.top = top;
      changes.bottom = bottom;
      changes.left = left;
      changes.right = right;
    } else {
      changes.top = std::min(changes.top, top);
      changes.bottom = std::max(changes.bottom, bottom);
      changes.left = std::min(changes.left, left);
      changes.right = std::max(changes.right, right);
    }
  }
}

void ScreenReports::everythingChanged(Everything cause) {
  for (auto& [name, r] : records_) {
    // Only the first cause is kept until the next take.
    if (r.changes.everything == Everything::No) r.changes.everything = cause;
  }
}
