// The hook chain over the desktop's raw input, asked for only while a hook of
// its kind is installed.

#include <utility>

#include "platform/x11/qt_window_system.h"

HookHandle QtWindowSystem::installMouseHook(MouseHookProc procedure) {
  return procedure ? watched(hooks_.add(procedure)) : 0;
}

HookHandle QtWindowSystem::installKeyboardHook(KeyboardHookProc procedure) {
  return procedure ? watched(hooks_.add(procedure)) : 0;
}

// 0, and the hook taken out again, when the raw input it needs cannot be had.
HookHandle QtWindowSystem::watched(HookHandle hook) {
  if (updateInputWatch()) return hook;
  hooks_.remove(hook);
  updateInputWatch();
  return 0;
}

bool QtWindowSystem::removeHook(HookHandle hook) {
  if (!hooks_.remove(hook)) return false;
  updateInputWatch();
  return true;
}

bool QtWindowSystem::updateInputWatch() {
  RawInput::MouseHandler mouse;
  if (hooks_.anyMouse()) mouse = [this](std::uintptr_t m, const MouseHookRecord& r) { hooks_.deliverMouse(m, r); };
  RawInput::KeyHandler keys;
  if (hooks_.anyKeyboard()) keys = [this](std::uintptr_t m, const KeyboardHookRecord& r) { hooks_.deliverKey(m, r); };
  bool ok = input_.watchMouse(std::move(mouse));
  ok = input_.watchKeys(std::move(keys)) && ok;
  watch(input_);
  return ok;
}

HookResult QtWindowSystem::callNextMouseHook(HookHandle hook, int code, std::uintptr_t message,
                                             const MouseHookRecord* event) {
  return hooks_.callNextMouse(hook, code, message, event);
}

HookResult QtWindowSystem::callNextKeyboardHook(HookHandle hook, int code, std::uintptr_t message,
                                                const KeyboardHookRecord* event) {
  return hooks_.callNextKeyboard(hook, code, message, event);
}
