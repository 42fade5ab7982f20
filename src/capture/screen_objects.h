#pragma once

#include "platform/screen.h"

// Owns one display context or bitmap and releases it on every path.
class ScopedScreenObject {
 public:
  ScopedScreenObject(Screen& screen, ScreenObject object) : screen_(screen), object_(object) {}
  ~ScopedScreenObject() {
    if (object_) screen_.release(object_);
  }
  ScopedScreenObject(const ScopedScreenObject&) = delete;
  ScopedScreenObject& operator=(const ScopedScreenObject&) = delete;

  ScreenObject get() const { return object_; }
  explicit operator bool() const { return object_ != 0; }

 private:
  Screen& screen_;
  ScreenObject object_;
};
