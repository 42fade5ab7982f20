#pragma once

// The chain of low-level input hooks as Windows keeps it: an event goes to the
// most recently installed procedure of its kind, which hands it on with
// callNext*; a procedure that does not hand it on ends it there.

#include <cstddef>
#include <vector>

#include "common/handles.h"
#include "platform/input_hooks.h"

class HookChain {
 public:
  // Handles count from `firstHandle` in steps of `handleStep`.
  HookChain(HookHandle firstHandle, HookHandle handleStep) : next_(firstHandle), step_(handleStep) {}

  // First in the chain of its kind.
  HookHandle add(MouseHookProc procedure);
  HookHandle add(KeyboardHookProc procedure);
  // False when `hook` is not in the chain.
  bool remove(HookHandle hook);

  bool anyMouse() const;
  bool anyKeyboard() const;
  std::size_t size() const { return hooks_.size(); }

  void deliverMouse(std::uintptr_t message, const MouseHookRecord& record) const;
  void deliverKey(std::uintptr_t message, const KeyboardHookRecord& record) const;
  HookResult callNextMouse(HookHandle hook, int code, std::uintptr_t message, const MouseHookRecord* event) const;
  HookResult callNextKeyboard(HookHandle hook, int code, std::uintptr_t message,
                              const KeyboardHookRecord* event) const;

 private:
  struct Hook {
    HookHandle handle = 0;
    MouseHookProc mouse = nullptr;
    KeyboardHookProc keyboard = nullptr;
  };
  HookHandle add(const Hook& hook);
  // The first hook of its kind from `from` on; null when there is none.
  const Hook* firstOfKind(std::vector<Hook>::const_iterator from, bool mouse) const;
  // The hook of its kind that `hook` hands on to.
  const Hook* after(HookHandle hook, bool mouse) const;

  std::vector<Hook> hooks_;  // the most recently installed first
  HookHandle next_;
  HookHandle step_;
};
