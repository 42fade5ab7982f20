#pragma once

#include "platform/platform.h"

// Owns an open registry key and closes it on every path; 0 owns nothing.
class ScopedRegistryKey {
 public:
  explicit ScopedRegistryKey(RegistryKey key = 0) : key_(key) {}
  ~ScopedRegistryKey() {
    if (key_ != 0) platform().registry->closeKey(key_);
  }
  ScopedRegistryKey(const ScopedRegistryKey&) = delete;
  ScopedRegistryKey& operator=(const ScopedRegistryKey&) = delete;
  RegistryKey get() const { return key_; }
  // Gives the key to the caller, who closes it.
  RegistryKey release() {
    const RegistryKey key = key_;
    key_ = 0;
    return key;
  }

 private:
  RegistryKey key_;
};
