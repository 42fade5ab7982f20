/*
 * Implements Clock with real waits: sleeps, the steady clock and local time from the C library.
 */
#include "platform/posix/real_clock.h"

#include <chrono>
#include <ctime>
#include <thread>

void RealClock::sleepMs(std::uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Waiting is left to the event's own real-time wait.
bool RealClock::waitMs(std::uint32_t ms, WakeEvent& wake) { return wake.waitRealMs(ms); }

std::uint64_t RealClock::monotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

LocalTime RealClock::localTime() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0; for example, tm_mon 0 gives month 1.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}
