#pragma once

#include "platform/user_interface.h"

// Message boxes on standard error, answered with OK; no timed box.
class ConsoleUi : public UserInterface {
 public:
  MessageBoxAnswer messageBox(WindowHandle owner, const std::string& text,
                              const std::string& caption, MessageBoxKind kind) override;
  TimedMessageBox* bindTimedMessageBox(const std::string& library,
                                       const std::string& entry) override;
};
