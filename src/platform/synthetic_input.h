#pragma once

#include <cstdint>

inline constexpr std::uint32_t kVkControl = 0x11;

// Input made up by the program, which the system treats as the user's own.
// Any thread.
class SyntheticInput {
 public:
  virtual ~SyntheticInput() = default;
  virtual void sendKey(std::uint32_t virtualKey, bool keyUp) = 0;
};
