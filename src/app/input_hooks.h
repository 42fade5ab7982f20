#pragma once

// Global mouse and keyboard hooks that turn input anywhere on the desktop into
// a mouse-move message to the main window (`hookWindow`), which counts it as
// activity. They only observe: every event is handed on unchanged.

#include <cstdint>

#include "platform/input_hooks.h"

// Installs both hooks; 1 when at least one is installed, else 0.
int installhook();

// Removes the hooks that are installed; returns the result of the last removal
// attempted (non-zero success), 0 when none was installed.
int StopHook();

// Mouse movements and vertical wheel turns count; clicks do not.
HookResult LowLevelMouseProc(int code, std::uintptr_t message, const MouseHookRecord* event);
// Every key message counts.
HookResult LowLevelKeyboardProc(int code, std::uintptr_t message, const KeyboardHookRecord* event);
