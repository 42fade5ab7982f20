/*
 * One process-wide wake event links reporters to the worker: ReportActivity sets it,
 * BeginActivityWatch clears it before a pass, and RestUntilActivity waits on it.
 */
#include "common/activity_report.h"

#include "common/session_state.h"
#include "platform/platform.h"
#include "platform/wake_event.h"

namespace {

WakeEvent& activityWake() {
  static WakeEvent wake;
  return wake;
}

}  // namespace

void ReportActivity() {
  SessionState& s = session();
  s.activityFlag = 1;
  s.idleCounter = 0;
  activityWake().set();
}

void BeginActivityWatch() { activityWake().clear(); }

void RestUntilActivity(std::uint32_t ms) { platform().clock->waitMs(ms, activityWake()); }
