#pragma once

// The input hooks' events on Wayland, made from the compositor's idle
// notification: while the user is at the seat (from the start, and from each
// resumption until the compositor says idle again) a mouse-move record goes
// to the mouse hook once a second, which keeps the panel awake as the X11
// hooks' stream of events does; the first input after a pause is reported at
// once. Keys reach the keyboard hook the same way when only it watches.
// Without a global grab, no hotkey can be had here.

#include <chrono>
#include <memory>
#include <string>

#include "platform/wayland/idle_notification.h"
#include "platform/x11/desktop_events.h"

class IdleInput : public RawInput {
 public:
  // The compositor says idle after this much time without input: short, so
  // that reports stop soon after the user does.
  static constexpr std::chrono::milliseconds kIdleTimeout{2000};
  // How often input is reported while the user is at the seat; the panel
  // rests only after 100 passes of at least 100 ms without it.
  static constexpr std::chrono::milliseconds kReportInterval{1000};

  explicit IdleInput(std::chrono::milliseconds idleTimeout = kIdleTimeout);
  ~IdleInput() override;
  IdleInput(const IdleInput&) = delete;
  IdleInput& operator=(const IdleInput&) = delete;

  // False without an idle notification; error() then says why.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const char* protocol() const { return idle_.protocol(); }
  // Whether the user is at the seat, as last heard.
  bool active() const { return active_; }

  int fd() const override { return ok() && idle_.fd() >= 0 ? epoll_ : -1; }
  void dispatch() override;
  bool watchMouse(MouseHandler handler) override;
  bool watchKeys(KeyHandler handler) override;
  bool grabHotKey(std::uint32_t, std::uint32_t, std::function<void()>) override { return false; }
  void ungrabHotKey(std::uint32_t, std::uint32_t) override {}

 private:
  void changed(bool idle);
  void report();
  void armReports(bool on);

  IdleNotification idle_;
  int timer_ = -1;
  int epoll_ = -1;
  bool active_ = true;
  std::string error_;
  MouseHandler mouse_;
  KeyHandler keys_;
};
