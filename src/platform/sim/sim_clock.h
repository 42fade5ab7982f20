#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/clock.h"

// Virtual time: a sleep advances the clock at once and is recorded, so tests
// assert pauses without waiting for them.
class SimClock : public Clock {
 public:
  void sleepMs(std::uint32_t ms) override;
  std::uint64_t monotonicMs() override;
  LocalTime localTime() override;

  void advance(std::uint64_t ms);
  void setLocalTime(const LocalTime& t);
  std::vector<std::uint32_t> sleeps();
  void clearSleeps();

 private:
  std::mutex mutex_;
  std::uint64_t nowMs_ = 0;
  std::uint64_t localBaseMs_ = 0;  // virtual time at which localBase_ held
  LocalTime localBase_{2026, 1, 1, 0, 0, 0};
  std::vector<std::uint32_t> sleeps_;
};
