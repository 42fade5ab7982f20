#pragma once

// The hand-off between the transfer worker and the threads that pause it. The
// worker runs each pass inside the gate; a thread that pauses or stops the
// worker waits until no pass is under way, so the device and the display are
// never used by both at once.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class TransferGate {
 public:
  enum class Entry { Run, Paused, Stop };

  // Worker: reads `transferState` and, when it says run, marks a pass begun.
  Entry beginPass();
  // Worker: the pass is over; wakes a waiting pauser, then runs the notices
  // the pass left, in order.
  void endPass();
  // Worker: `notice` (a box the user must close, the pause after it) runs once
  // the pass has left the gate, so that no pauser waits for the user. Outside
  // a pass it runs at once.
  void afterPass(std::function<void()> notice);

  // Sets `transferState` to `state` (pause or stop) and returns once no pass is
  // under way; then waits `settleMs` on the platform clock.
  void hold(int state, std::uint32_t settleMs);
  // Lets the worker run its next pass.
  void release();

 private:
  std::mutex mutex_;
  std::condition_variable passEnded_;
  bool inPass_ = false;
  std::vector<std::function<void()>> notices_;
};

TransferGate& transferGate();
