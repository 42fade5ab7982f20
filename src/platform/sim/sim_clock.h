#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "platform/clock.h"

// Virtual time: a sleep advances the clock at once and is recorded, so tests
// assert pauses without waiting for them. Actions scheduled for a moment run
// when the clock passes it, on the thread that moves the clock; a wait ends
// at the moment an action gives its wake-up.
class SimClock : public Clock {
 public:
  void sleepMs(std::uint32_t ms) override;
  bool waitMs(std::uint32_t ms, WakeEvent& wake) override;
  std::uint64_t monotonicMs() override;
  LocalTime localTime() override;

  void advance(std::uint64_t ms);
  // Runs `action` when the clock reaches `atMs`; actions of one moment run in
  // the order they were scheduled.
  void schedule(std::uint64_t atMs, std::function<void()> action);
  void setLocalTime(const LocalTime& t);
  // The pauses so far: each sleep, and each wait for as long as it lasted.
  std::vector<std::uint32_t> sleeps();
  void clearSleeps();

 private:
  // Moves the clock on by `ms`, running the actions due by then; stops early,
  // at an action's moment, once `stop` holds after it.
  void runFor(std::uint64_t ms, const std::function<bool()>& stop);

  std::mutex mutex_;
  std::uint64_t nowMs_ = 0;
  std::uint64_t localBaseMs_ = 0;  // virtual time at which localBase_ held
  LocalTime localBase_{2026, 1, 1, 0, 0, 0};
  std::vector<std::uint32_t> sleeps_;
  std::multimap<std::uint64_t, std::function<void()>> actions_;
};
