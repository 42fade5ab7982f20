#include "timeline.h"

#include <algorithm>
#include <thread>

namespace panelsim {
namespace {

// Shorter waits are left to add up with the next transfers: the Windows
// build's sleep counts whole milliseconds, so a quarter-millisecond wait
// there would take four times its length.
constexpr Nanoseconds kShortestWait = std::chrono::milliseconds(1);

Nanoseconds wallClock() {
  return std::chrono::duration_cast<Nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace

// The count goes on from where it is, so that the ends of waveforms already
// under way keep their meaning.
void Timeline::setTiming(Timing timing) { timing_ = timing; }

void Timeline::restart() {
  if (timing_ == Timing::Instant) end_ = Nanoseconds::zero();
}

Nanoseconds Timeline::now() const {
  return timing_ == Timing::Real ? std::max(end_, wallClock()) : end_;
}

void Timeline::pass(Nanoseconds span, Nanoseconds notBefore) {
  end_ = std::max(now(), notBefore) + span;
}

Nanoseconds Timeline::dueForCaller() const {
  if (timing_ == Timing::Instant || end_ - wallClock() < kShortestWait) return Nanoseconds::zero();
  return end_;
}

void Timeline::waitUntil(Nanoseconds due) {
  if (due == Nanoseconds::zero()) return;
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(due)));
}

}  // namespace panelsim
