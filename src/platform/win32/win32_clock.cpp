#include "platform/win32/win32_clock.h"

#include <windows.h>

void Win32Clock::sleepMs(std::uint32_t ms) { Sleep(ms); }

bool Win32Clock::waitMs(std::uint32_t ms, WakeEvent& wake) { return wake.waitRealMs(ms); }

// The performance counter: monotonic and exact to the millisecond, where the
// tick counter may lag a whole scheduler tick behind.
std::uint64_t Win32Clock::monotonicMs() {
  LARGE_INTEGER frequency{}, now{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  const auto ticks = static_cast<std::uint64_t>(now.QuadPart);
  const auto perSecond = static_cast<std::uint64_t>(frequency.QuadPart);
  return ticks / perSecond * 1000 + ticks % perSecond * 1000 / perSecond;
}

LocalTime Win32Clock::localTime() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}
