#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/user_interface.h"

// Message boxes as QMessageBoxes on the UI thread (the QApplication's); a
// call from another thread waits there for the answer. Linux has no system
// library with a timed box, so the timed box is our own: asked for by the
// entry the program binds, it closes itself once the time has passed on the
// platform clock.
class QtUserInterface : public UserInterface {
 public:
  // Made after the QApplication.
  explicit QtUserInterface(Clock& clock) : timedBox_(clock) {}

  MessageBoxAnswer messageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                              MessageBoxKind kind) override;
  // Our timed box for "user32.dll" "MessageBoxTimeoutW"; nullptr for any other.
  TimedMessageBox* bindTimedMessageBox(const std::string& library, const std::string& entry) override;

 private:
  class QtTimedMessageBox : public TimedMessageBox {
   public:
    explicit QtTimedMessageBox(Clock& clock) : clock_(clock) {}
    MessageBoxAnswer show(WindowHandle owner, const std::string& text, const std::string& caption,
                          MessageBoxKind kind, std::uint32_t timeoutMs) override;

   private:
    Clock& clock_;
  };

  QtTimedMessageBox timedBox_;
};
