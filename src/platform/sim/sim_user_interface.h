#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/user_interface.h"

// Records every message box and answers with a preset answer.
class SimUserInterface : public UserInterface {
 public:
  struct Box {
    WindowHandle owner;
    std::string text;
    std::string caption;
    MessageBoxKind kind;
  };

  MessageBoxAnswer messageBox(WindowHandle owner, const std::string& text,
                              const std::string& caption, MessageBoxKind kind) override;

  std::vector<Box> boxes();
  void setAnswer(MessageBoxAnswer a) { answer_ = a; }

 private:
  std::mutex mutex_;
  std::vector<Box> boxes_;
  MessageBoxAnswer answer_ = MessageBoxAnswer::Ok;
};
