#pragma once

#include "platform/clock.h"

// The system's clock: Sleep, the tick counter, local time.
class Win32Clock : public Clock {
 public:
  void sleepMs(std::uint32_t ms) override;
  bool waitMs(std::uint32_t ms, WakeEvent& wake) override;
  std::uint64_t monotonicMs() override;
  LocalTime localTime() override;
};
