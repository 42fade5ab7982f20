#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "platform/window_system.h"

// Window timers on a millisecond time line. A timer that came due while the
// loop was busy fires once, not once per missed period, as the platform's
// timer message is made only when the queue is empty.
class SimTimers {
 public:
  // The platform raises shorter periods to this.
  static constexpr std::uint32_t kMinimumPeriodMs = 10;

  struct Due {
    WindowHandle window = 0;
    TimerId id = 0;
    std::uint64_t atMs = 0;
  };

  void set(WindowHandle window, TimerId id, std::uint32_t periodMs, std::uint64_t nowMs);
  bool kill(WindowHandle window, TimerId id);
  void killAll(WindowHandle window);
  // The earliest due timer (ties: the lowest window, then the lowest id).
  std::optional<Due> next() const;
  // The timer fires at `firedAtMs`; its next period starts there.
  void fired(const Due& due, std::uint64_t firedAtMs);
  // Period of a running timer, 0 when none.
  std::uint32_t period(WindowHandle window, TimerId id) const;

 private:
  struct Timer {
    std::uint32_t periodMs = 0;
    std::uint64_t dueMs = 0;
  };
  std::map<std::pair<WindowHandle, TimerId>, Timer> timers_;
};
