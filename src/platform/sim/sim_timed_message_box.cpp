/*
 * Records each timed box under the lock, then calls whileOpen with the lock released so that hook
 * may call boxes(), and reports a timeout whatever timeoutMs is.
 */
#include "platform/sim/sim_timed_message_box.h"

MessageBoxAnswer SimTimedMessageBox::show(WindowHandle owner, const std::string& text,
                                          const std::string& caption, MessageBoxKind kind,
                                          std::uint32_t timeoutMs) {
  const Box box{{owner, text, caption, kind}, timeoutMs};
  {
    std::lock_guard lock(mutex_);
    boxes_.push_back(box);
  }
  if (whileOpen) whileOpen(box);
  return MessageBoxAnswer::TimedOut;
}

std::vector<SimTimedMessageBox::Box> SimTimedMessageBox::boxes() {
  std::lock_guard lock(mutex_);
  return boxes_;
}
