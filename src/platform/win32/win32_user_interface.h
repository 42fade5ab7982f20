#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/user_interface.h"

// Message boxes of user32; the timed box is its MessageBoxTimeoutW, looked up
// in the copy of the library in the system directory.
class Win32UserInterface : public UserInterface {
 public:
  Win32UserInterface() = default;
  ~Win32UserInterface() override;
  Win32UserInterface(const Win32UserInterface&) = delete;
  Win32UserInterface& operator=(const Win32UserInterface&) = delete;

  MessageBoxAnswer messageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                              MessageBoxKind kind) override;
  TimedMessageBox* bindTimedMessageBox(const std::string& library, const std::string& entry) override;

 private:
  struct Bound {
    std::string name;  // "library!entry"
    HMODULE library;
    std::unique_ptr<TimedMessageBox> box;
  };
  std::vector<Bound> bound_;
};
