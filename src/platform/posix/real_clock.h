#pragma once

#include "platform/clock.h"

// The wall clock: real sleeps, the steady clock, local time.
class RealClock : public Clock {
 public:
  void sleepMs(std::uint32_t ms) override;
  bool waitMs(std::uint32_t ms, WakeEvent& wake) override;
  std::uint64_t monotonicMs() override;
  LocalTime localTime() override;
};
