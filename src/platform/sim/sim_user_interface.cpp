#include "platform/sim/sim_user_interface.h"

MessageBoxAnswer SimUserInterface::messageBox(WindowHandle owner, const std::string& text,
                                              const std::string& caption, MessageBoxKind kind) {
  std::lock_guard lock(mutex_);
  boxes_.push_back({owner, text, caption, kind});
  return answer_;
}

std::vector<SimUserInterface::Box> SimUserInterface::boxes() {
  std::lock_guard lock(mutex_);
  return boxes_;
}
