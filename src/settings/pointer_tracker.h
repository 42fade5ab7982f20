#pragma once

// Automatic pointer tracking: while the pointer moves fast, the system's
// pointer-location ring is drawn around it, by pressing Ctrl for the user.

#include <atomic>

#include "common/handles.h"

// Samples the pointer 300 ms apart and presses and releases Ctrl after a move
// of 100 pixels across or 50 down or up; returns once `stop` is set.
void MyThreadProc(const std::atomic<bool>& stop);

// MyThreadProc on a thread of its own; one at a time.
class PointerTracker {
 public:
  PointerTracker() = default;
  ~PointerTracker() { stop(); }
  PointerTracker(const PointerTracker&) = delete;
  PointerTracker& operator=(const PointerTracker&) = delete;

  // Starts the thread (after ending one still running); its handle, 0 when it
  // could not be started.
  ThreadHandle start();
  // Asks the thread to end and waits for it; nothing when none runs.
  void stop();

 private:
  std::atomic<bool> stop_{false};
  ThreadHandle thread_ = 0;
};
