#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/user_interface.h"

// Records every message box and answers with a preset answer; offers the timed
// box a test chooses.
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
  TimedMessageBox* bindTimedMessageBox(const std::string& library,
                                       const std::string& entry) override;

  std::vector<Box> boxes();
  void setAnswer(MessageBoxAnswer a) { answer_ = a; }
  // What bindTimedMessageBox finds from now on (nullptr: nothing).
  void offerTimedMessageBox(TimedMessageBox* box) { timedBox_ = box; }
  // Every lookup, as "library!entry".
  std::vector<std::string> timedBoxLookups();
  // Runs on the showing thread while a box is open, as the user reads it: a
  // test holds the box open through it. Set before any thread shows a box.
  std::function<void(const Box&)> whileOpen;

 private:
  std::mutex mutex_;
  std::vector<Box> boxes_;
  MessageBoxAnswer answer_ = MessageBoxAnswer::Ok;
  TimedMessageBox* timedBox_ = nullptr;
  std::vector<std::string> lookups_;
};
