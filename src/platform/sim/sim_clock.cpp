#include "platform/sim/sim_clock.h"

#include <ctime>
#include <thread>

void SimClock::sleepMs(std::uint32_t ms) {
  {
    std::lock_guard lock(mutex_);
    nowMs_ += ms;
    sleeps_.push_back(ms);
  }
  // Let other threads run, as a real sleep would.
  std::this_thread::yield();
}

std::uint64_t SimClock::monotonicMs() {
  std::lock_guard lock(mutex_);
  return nowMs_;
}

void SimClock::advance(std::uint64_t ms) {
  std::lock_guard lock(mutex_);
  nowMs_ += ms;
}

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
