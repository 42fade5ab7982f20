#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/user_interface.h"
#include "platform/x11/ui_thread_calls.h"

// Message boxes as QMessageBoxes on the UI thread (the QApplication's); a
// call from another thread waits there for the answer. Once the UI thread has
// closed, such a box is not shown and answers as one closed without a choice
// (the timed box: as timed out). Linux has no system library with a timed
// box, so the timed box is our own: asked for by the entry the program binds,
// it closes itself once the time has passed on the platform clock.
class QtUserInterface : public UserInterface {
 public:
  // Made after the QApplication.
  explicit QtUserInterface(Clock& clock) : timedBox_(clock, calls_) {}

  MessageBoxAnswer messageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                              MessageBoxKind kind) override;
  // Our timed box for "user32.dll" "MessageBoxTimeoutW"; nullptr for any other.
  TimedMessageBox* bindTimedMessageBox(const std::string& library, const std::string& entry) override;
  // On the UI thread once its loop has ended for good, before the threads
  // that may ask for boxes are joined.
  void close();

 private:
  class QtTimedMessageBox : public TimedMessageBox {
   public:
    QtTimedMessageBox(Clock& clock, UiThreadCalls& calls) : clock_(clock), calls_(calls) {}
    MessageBoxAnswer show(WindowHandle owner, const std::string& text, const std::string& caption,
                          MessageBoxKind kind, std::uint32_t timeoutMs) override;

   private:
    Clock& clock_;
    UiThreadCalls& calls_;
  };

  UiThreadCalls calls_;
  QtTimedMessageBox timedBox_;
};
