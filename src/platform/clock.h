#pragma once

#include <cstdint>

#include "platform/wake_event.h"

struct LocalTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Time and sleeps. Every pause of the program goes through here, so that a test
// clock can account for it without waiting.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual void sleepMs(std::uint32_t ms) = 0;
  // Waits until `wake` is given or `ms` have passed; true when it was given.
  virtual bool waitMs(std::uint32_t ms, WakeEvent& wake) = 0;
  virtual std::uint64_t monotonicMs() = 0;
  virtual LocalTime localTime() = 0;
};
