#include "platform/win32/win32_clock.h"

#include <windows.h>

void Win32Clock::sleepMs(std::uint32_t ms) { Sleep(ms); }

// The tick counter never goes back and does not wrap in a lifetime.
std::uint64_t Win32Clock::monotonicMs() { return GetTickCount64(); }

LocalTime Win32Clock::localTime() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}
