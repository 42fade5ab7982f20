/*
 * Time moves only when asked: sleepMs(), waitMs() and advance() all go through runFor(), which
 * walks the time-ordered action map up to the target moment and runs each due action with the
 * mutex released. A wait ends at the first action after which its event is set, and it records
 * only the time that really passed, while a sleep records the whole length asked for.
 */
#include "platform/sim/sim_clock.h"

#include <algorithm>
#include <ctime>
#include <thread>

void SimClock::sleepMs(std::uint32_t ms) {
  {
    std::lock_guard lock(mutex_);
    sleeps_.push_back(ms);
  }
  // The stop test never holds, so the clock always reaches the full `ms` and every action due by
  // then runs.
  runFor(ms, [] { return false; });
  // Let other threads run, as a real sleep would.
  std::this_thread::yield();
}

bool SimClock::waitMs(std::uint32_t ms, WakeEvent& wake) {
  const std::uint64_t start = monotonicMs();
  // An event that is already set ends the wait at once, with no time passing and a pause of 0
  // recorded.
  if (!wake.isSet()) runFor(ms, [&wake] { return wake.isSet(); });
  {
    std::lock_guard lock(mutex_);
    sleeps_.push_back(static_cast<std::uint32_t>(nowMs_ - start));
  }
  std::this_thread::yield();
  return wake.isSet();
}

void SimClock::runFor(std::uint64_t ms, const std::function<bool()>& stop) {
  std::unique_lock lock(mutex_);
  const std::uint64_t until = nowMs_ + ms;
  for (;;) {
    const auto due = actions_.begin();
    // Actions are ordered by moment, so a first one beyond `until` means none is due, and the
    // clock lands exactly on `until`.
    if (due == actions_.end() || due->first > until) {
      nowMs_ = std::max(nowMs_, until);
      return;
    }
    // The max keeps the clock from going back when an action was scheduled for a moment already
    // past.
    nowMs_ = std::max(nowMs_, due->first);
    // The action is taken out of the map before the lock is released, so it runs once even if it
    // schedules more actions meanwhile.
    const std::function<void()> action = std::move(due->second);
    actions_.erase(due);
    lock.unlock();
    action();
    // On an early stop the clock stays at this action's moment rather than at `until`.
    if (stop()) return;
    lock.lock();
  }
}

void SimClock::schedule(std::uint64_t atMs, std::function<void()> action) {
  std::lock_guard lock(mutex_);
  actions_.emplace(atMs, std::move(action));
}

std::uint64_t SimClock::monotonicMs() {
  std::lock_guard lock(mutex_);
  return nowMs_;
}

void SimClock::advance(std::uint64_t ms) { runFor(ms, [] { return false; }); }

void SimClock::setLocalTime(const LocalTime& t) {
  std::lock_guard lock(mutex_);
  localBase_ = t;
  localBaseMs_ = nowMs_;
}

LocalTime SimClock::localTime() {
  std::lock_guard lock(mutex_);
  std::tm tm{};
  tm.tm_year = localBase_.year - 1900;
  tm.tm_mon = localBase_.month - 1;
  tm.tm_mday = localBase_.day;
  tm.tm_hour = localBase_.hour;
  tm.tm_min = localBase_.minute;
  // Seconds may exceed 59 here; timegm and gmtime_r carry them into minutes, hours and days, e.g.
  // 23:59:30 plus 45 s gives 00:00:15 of the next day.
  tm.tm_sec = localBase_.second + static_cast<int>((nowMs_ - localBaseMs_) / 1000);
  std::time_t t = timegm(&tm);
  gmtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::vector<std::uint32_t> SimClock::sleeps() {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

void SimClock::clearSleeps() {
  std::lock_guard lock(mutex_);
  sleeps_.clear();
}
