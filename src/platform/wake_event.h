#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// A wake-up that one thread gives and another waits for with a time limit
// (through the platform clock). Given before the wait begins, it ends the
// wait at once; it stays given until cleared.
class WakeEvent {
 public:
  void set() {
    {
      std::lock_guard lock(mutex_);
      set_ = true;
    }
    given_.notify_all();
  }

  void clear() {
    std::lock_guard lock(mutex_);
    set_ = false;
  }

  bool isSet() {
    std::lock_guard lock(mutex_);
    return set_;
  }

  // On the wall clock: true when given within `ms`.
  bool waitRealMs(std::uint32_t ms) {
    std::unique_lock lock(mutex_);
    return given_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return set_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable given_;
  bool set_ = false;
};
