/*
 * Records each synthetic key event in the order it is sent, under a mutex so senders and the
 * reading test can be on different threads; keys() returns a copy.
 */
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/synthetic_input.h"

// Records the keys the program makes up. Any thread.
class SimSyntheticInput : public SyntheticInput {
 public:
  struct Key {
    std::uint32_t virtualKey = 0;
    bool keyUp = false;
    // Defaulted equality lets a test compare a whole recorded key list at once.
    friend bool operator==(const Key&, const Key&) = default;
  };

  void sendKey(std::uint32_t virtualKey, bool keyUp) override {
    std::lock_guard lock(mutex_);
    keys_.push_back({virtualKey, keyUp});
  }
  std::vector<Key> keys() {
    std::lock_guard lock(mutex_);
    return keys_;
  }

 private:
  std::mutex mutex_;
  std::vector<Key> keys_;
};
