/*
 * Records message boxes and timed-box lookups under one mutex; each reader gets a copy of its
 * list.
 */
#include "platform/sim/sim_user_interface.h"

MessageBoxAnswer SimUserInterface::messageBox(WindowHandle owner, const std::string& text,
                                              const std::string& caption, MessageBoxKind kind) {
  const Box box{owner, text, caption, kind};
  {
    std::lock_guard lock(mutex_);
    boxes_.push_back(box);
  }
  // The hook runs with the lock released, so it may call boxes() or timedBoxLookups() without
  // blocking.
  if (whileOpen) whileOpen(box);
  // The answer is read after the box closes, so an answer set while it was open is the one
  // returned.
  std::lock_guard lock(mutex_);
  return answer_;
}

std::vector<SimUserInterface::Box> SimUserInterface::boxes() {
  std::lock_guard lock(mutex_);
  return boxes_;
}

TimedMessageBox* SimUserInterface::bindTimedMessageBox(const std::string& library,
                                                       const std::string& entry) {
  std::lock_guard lock(mutex_);
  lookups_.push_back(library + "!" + entry);
  // Whatever box was last offered, possibly null, is returned for every library and entry.
  return timedBox_;
}

std::vector<std::string> SimUserInterface::timedBoxLookups() {
  std::lock_guard lock(mutex_);
  return lookups_;
}
