/*
 * Keeps at most one timer per window and id in a map ordered by window then id, each with its
 * period and next due time. The window system asks next() for the earliest timer, sends its
 * message, then reports the firing back through fired().
 */
#include "platform/sim/sim_timers.h"

#include <algorithm>

void SimTimers::set(WindowHandle window, TimerId id, std::uint32_t periodMs, std::uint64_t nowMs) {
  // A 3 ms period becomes 10 ms; setting an existing window and id replaces that timer and counts
  // its first period from nowMs.
  periodMs = std::max(periodMs, kMinimumPeriodMs);
  timers_[{window, id}] = {periodMs, nowMs + periodMs};
}

bool SimTimers::kill(WindowHandle window, TimerId id) { return timers_.erase({window, id}) == 1; }

void SimTimers::killAll(WindowHandle window) {
  std::erase_if(timers_, [window](const auto& t) { return t.first.first == window; });
}

std::optional<SimTimers::Due> SimTimers::next() const {
  std::optional<Due> best;
  for (const auto& [key, t] : timers_) {
    // Strict less-than keeps the first timer met on a tie, which the map's order makes the lowest
    // window, then the lowest id.
    if (!best || t.dueMs < best->atMs) best = Due{key.first, key.second, t.dueMs};
  }
  return best;
}

void SimTimers::fired(const Due& due, std::uint64_t firedAtMs) {
  auto it = timers_.find({due.window, due.id});
  // The handler may have replaced or killed it.
  if (it == timers_.end() || it->second.dueMs != due.atMs) return;
  // Due at 100 with a 10 ms period but fired at 135: the next due time is 145, not 110.
  it->second.dueMs = firedAtMs + it->second.periodMs;
}

std::uint32_t SimTimers::period(WindowHandle window, TimerId id) const {
  auto it = timers_.find({window, id});
  return it == timers_.end() ? 0 : it->second.periodMs;
}
