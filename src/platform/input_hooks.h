#pragma once

// Global low-level input hooks: procedures the platform calls for every mouse or
// keyboard event anywhere on the desktop, on the thread that installed them.
// A procedure observes and hands the event on with callNextHook.

#include <cstdint>

using HookResult = std::intptr_t;

// Hook codes: an input action, and an action looked at without removing it.
inline constexpr int kHookAction = 0;
inline constexpr int kHookNoRemove = 3;

struct MouseHookRecord {
  int x = 0;
  int y = 0;
  std::uint32_t mouseData = 0;  // wheel delta in the high word
};

struct KeyboardHookRecord {
  std::uint32_t virtualKey = 0;
  std::uint32_t scanCode = 0;
};

// `message` is the mouse or key message (kMsgMouseMove, kMsgKeyDown, ...).
using MouseHookProc = HookResult (*)(int code, std::uintptr_t message, const MouseHookRecord* event);
using KeyboardHookProc = HookResult (*)(int code, std::uintptr_t message,
                                        const KeyboardHookRecord* event);
