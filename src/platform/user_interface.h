#pragma once

#include <cstdint>
#include <string>

#include "common/handles.h"

enum class MessageBoxKind : std::uint32_t { Ok, OkCancel, YesNo };
enum class MessageBoxAnswer : int { Ok = 1, Cancel = 2, Yes = 6, No = 7, TimedOut = 32000 };

class TimedMessageBox;

// Message boxes. Texts are UTF-8. Any thread.
class UserInterface {
 public:
  virtual ~UserInterface() = default;
  // A modal box; `owner` 0 means none.
  virtual MessageBoxAnswer messageBox(WindowHandle owner, const std::string& text,
                                      const std::string& caption, MessageBoxKind kind) = 0;
  // The platform's timed box, looked up by entry name in a library of the
  // system directory (never a searched path); nullptr where there is none.
  virtual TimedMessageBox* bindTimedMessageBox(const std::string& library,
                                               const std::string& entry) = 0;
};

// The timed box that closes itself; optional, bound by name at start-up.
class TimedMessageBox {
 public:
  virtual ~TimedMessageBox() = default;
  virtual MessageBoxAnswer show(WindowHandle owner, const std::string& text,
                                const std::string& caption, MessageBoxKind kind,
                                std::uint32_t timeoutMs) = 0;
};
