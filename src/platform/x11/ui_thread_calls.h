#pragma once

#include <functional>
#include <memory>

// Calls that other threads hand to the UI thread (the QApplication's) and
// wait for. The UI thread runs them from its loop. Once it is closed (it has
// left its loop for good and is about to join the threads) a call it has not
// started never runs, and its caller is let go at once: a caller must never
// wait for a loop that will not run again.
class UiThreadCalls {
 public:
  UiThreadCalls();
  // Runs `call` on the UI thread (at once when on it) and returns when it has
  // run, or at once when the UI thread has closed first: `call` then never runs.
  void run(const std::function<void()>& call);
  // On the UI thread, once its loop has ended, before the threads are joined.
  void close();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};
