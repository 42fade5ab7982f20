#pragma once

#include "platform/synthetic_input.h"

// Keys put into the system's input stream with SendInput, as if typed.
class Win32SyntheticInput : public SyntheticInput {
 public:
  void sendKey(std::uint32_t virtualKey, bool keyUp) override;
};
