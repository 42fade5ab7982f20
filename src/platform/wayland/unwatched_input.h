#pragma once

// A Wayland client sees no input but its own windows', and cannot make any:
// the raw input of the desktop and made-up keys are not to be had. The hooks
// then report that they cannot watch, as on an X server without XInput 2.

#include "platform/synthetic_input.h"
#include "platform/x11/desktop_events.h"

class UnwatchedInput : public RawInput {
 public:
  int fd() const override { return -1; }
  void dispatch() override {}
  bool watchMouse(MouseHandler handler) override { return !handler; }
  bool watchKeys(KeyHandler handler) override { return !handler; }
  bool grabHotKey(std::uint32_t, std::uint32_t, std::function<void()>) override { return false; }
  void ungrabHotKey(std::uint32_t, std::uint32_t) override {}
};

class NoSyntheticInput : public SyntheticInput {
 public:
  void sendKey(std::uint32_t, bool) override {}
};
