// The hook chain over the desktop's raw input: each event goes to the most
// recently installed procedure, which hands it on with callNextHook.

#include <algorithm>
#include <utility>

#include "platform/x11/qt_window_system.h"

HookHandle QtWindowSystem::installMouseHook(MouseHookProc procedure) {
  return procedure ? installHook(Hook{nextHook_, procedure, nullptr}) : 0;
}

HookHandle QtWindowSystem::installKeyboardHook(KeyboardHookProc procedure) {
  return procedure ? installHook(Hook{nextHook_, nullptr, procedure}) : 0;
}

// First in the chain; 0 when the raw input it needs cannot be had.
HookHandle QtWindowSystem::installHook(const Hook& hook) {
  hooks_.insert(hooks_.begin(), hook);
  if (!updateInputWatch()) {
    hooks_.erase(hooks_.begin());
    updateInputWatch();
    return 0;
  }
  return nextHook_++;
}

bool QtWindowSystem::removeHook(HookHandle hook) {
  if (std::erase_if(hooks_, [hook](const Hook& h) { return h.handle == hook; }) != 1) return false;
  updateInputWatch();
  return true;
}

// Raw input is asked for only while a hook of its kind is installed.
bool QtWindowSystem::updateInputWatch() {
  const bool mouse = std::any_of(hooks_.begin(), hooks_.end(), [](const Hook& h) { return h.mouse; });
  const bool keys = std::any_of(hooks_.begin(), hooks_.end(), [](const Hook& h) { return h.keyboard; });
  bool ok = input_.watchMouse(mouse ? RawInput::MouseHandler([this](std::uintptr_t m, const MouseHookRecord& r) {
    deliverMouse(m, r);
  }) : RawInput::MouseHandler());
  ok = input_.watchKeys(keys ? RawInput::KeyHandler([this](std::uintptr_t m, const KeyboardHookRecord& r) {
    deliverKey(m, r);
  }) : RawInput::KeyHandler()) && ok;
  watch(input_);
  return ok;
}

void QtWindowSystem::deliverMouse(std::uintptr_t message, const MouseHookRecord& record) {
  auto first = std::find_if(hooks_.begin(), hooks_.end(), [](const Hook& h) { return h.mouse; });
  if (first != hooks_.end()) first->mouse(kHookAction, message, &record);
}

void QtWindowSystem::deliverKey(std::uintptr_t message, const KeyboardHookRecord& record) {
  auto first = std::find_if(hooks_.begin(), hooks_.end(), [](const Hook& h) { return h.keyboard; });
  if (first != hooks_.end()) first->keyboard(kHookAction, message, &record);
}

const QtWindowSystem::Hook* QtWindowSystem::hookAfter(HookHandle hook, bool mouse) const {
  auto it = std::find_if(hooks_.begin(), hooks_.end(), [hook](const Hook& h) { return h.handle == hook; });
  if (it == hooks_.end()) return nullptr;
  for (++it; it != hooks_.end(); ++it) {
    if (mouse ? it->mouse != nullptr : it->keyboard != nullptr) return &*it;
  }
  return nullptr;
}

HookResult QtWindowSystem::callNextMouseHook(HookHandle hook, int code, std::uintptr_t message,
                                             const MouseHookRecord* event) {
  const Hook* next = hookAfter(hook, true);
  return next ? next->mouse(code, message, event) : 0;
}

HookResult QtWindowSystem::callNextKeyboardHook(HookHandle hook, int code, std::uintptr_t message,
                                                const KeyboardHookRecord* event) {
  const Hook* next = hookAfter(hook, false);
  return next ? next->keyboard(code, message, event) : 0;
}
