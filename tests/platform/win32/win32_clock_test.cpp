/*
 * Checks the system clock wrapper. A sleep must advance the monotonic millisecond counter by at
 * least its length, and the local calendar time must match what localtime_s gives for the same
 * moment.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <ctime>

#include "platform/win32/win32_clock.h"

namespace {

TEST(Win32Clock, SleepPassesOnTheMonotonicCounter) {
  Win32Clock clock;
  const std::uint64_t before = clock.monotonicMs();
  clock.sleepMs(40);
  const std::uint64_t after = clock.monotonicMs();
  EXPECT_GE(after - before, 40u);
}

TEST(Win32Clock, LocalTimeIsTheSystemsLocalTime) {
  Win32Clock clock;
  const LocalTime t = clock.localTime();
  const std::time_t now = std::time(nullptr);
  std::tm expected{};
  ASSERT_EQ(localtime_s(&expected, &now), 0);
  EXPECT_EQ(t.year, expected.tm_year + 1900);
  EXPECT_EQ(t.month, expected.tm_mon + 1);
  EXPECT_EQ(t.day, expected.tm_mday);
  EXPECT_EQ(t.hour, expected.tm_hour);
  // Minutes and seconds are compared as seconds of the hour, within 2, because the two readings
  // are taken at slightly different moments.
  EXPECT_NEAR(t.minute * 60 + t.second, expected.tm_min * 60 + expected.tm_sec, 2);
}

}  // namespace
