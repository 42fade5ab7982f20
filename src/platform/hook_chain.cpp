/*
 * Keeps the hooks in a vector with the newest at the front, each entry holding either a mouse or a
 * keyboard procedure. Delivery calls the first entry of the event's kind. That procedure hands the
 * event on through callNext*, which finds the caller's entry by handle and calls the next entry of
 * the same kind behind it. Handles come from a counter that grows by the step on each add.
 */
#include "platform/hook_chain.h"

#include <algorithm>

HookHandle HookChain::add(MouseHookProc procedure) { return add(Hook{next_, procedure, nullptr}); }

HookHandle HookChain::add(KeyboardHookProc procedure) { return add(Hook{next_, nullptr, procedure}); }

HookHandle HookChain::add(const Hook& hook) {
  // Inserting at the front is what makes the newest hook the first to be called.
  hooks_.insert(hooks_.begin(), hook);
  // The returned handle is the one copied into the entry before the counter moves on.
  next_ += step_;
  return hook.handle;
}

bool HookChain::remove(HookHandle hook) {
  // Every entry with this handle is erased; the result is true only when exactly one was.
  return std::erase_if(hooks_, [hook](const Hook& h) { return h.handle == hook; }) == 1;
}

bool HookChain::anyMouse() const { return firstOfKind(hooks_.begin(), true) != nullptr; }

bool HookChain::anyKeyboard() const { return firstOfKind(hooks_.begin(), false) != nullptr; }

const HookChain::Hook* HookChain::firstOfKind(std::vector<Hook>::const_iterator from, bool mouse) const {
  const auto it = std::find_if(from, hooks_.end(), [mouse](const Hook& h) {
    return mouse ? h.mouse != nullptr : h.keyboard != nullptr;
  });
  return it == hooks_.end() ? nullptr : &*it;
}

const HookChain::Hook* HookChain::after(HookHandle hook, bool mouse) const {
  const auto it = std::find_if(hooks_.begin(), hooks_.end(), [hook](const Hook& h) { return h.handle == hook; });
  // An unknown handle finds no next hook; the search for the next one starts past the caller's own
  // entry.
  return it == hooks_.end() ? nullptr : firstOfKind(it + 1, mouse);
}

void HookChain::deliverMouse(std::uintptr_t message, const MouseHookRecord& record) const {
  // Events always enter the chain with kHookAction as the code.
  if (const Hook* first = firstOfKind(hooks_.begin(), true)) first->mouse(kHookAction, message, &record);
}

void HookChain::deliverKey(std::uintptr_t message, const KeyboardHookRecord& record) const {
  if (const Hook* first = firstOfKind(hooks_.begin(), false)) first->keyboard(kHookAction, message, &record);
}

HookResult HookChain::callNextMouse(HookHandle hook, int code, std::uintptr_t message,
                                    const MouseHookRecord* event) const {
  const Hook* next = after(hook, true);
  // At the end of the chain, or for an unknown handle, the result is 0.
  return next ? next->mouse(code, message, event) : 0;
}

HookResult HookChain::callNextKeyboard(HookHandle hook, int code, std::uintptr_t message,
                                       const KeyboardHookRecord* event) const {
  const Hook* next = after(hook, false);
  return next ? next->keyboard(code, message, event) : 0;
}
