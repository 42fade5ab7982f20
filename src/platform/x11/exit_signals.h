#pragma once

// SIGTERM, SIGINT and SIGHUP (the session's end, Ctrl+C, the terminal gone)
// as requests to end the program. The handler only writes the signal's number
// into a pipe, which is all a signal handler may safely do; the UI loop reads
// it and runs the exit. Each signal is caught once: the same one again ends
// the program at once, as without this, so that an exit that hangs can still
// be stopped. One object at a time; the signals' earlier handling comes back
// when it goes.

#include <signal.h>

#include "platform/x11/desktop_events.h"

class ExitSignals : public RequestSource {
 public:
  ExitSignals();
  ~ExitSignals() override;
  ExitSignals(const ExitSignals&) = delete;
  ExitSignals& operator=(const ExitSignals&) = delete;

  // False when the pipe or the handlers could not be set up.
  bool ok() const { return ok_; }
  int fd() const override { return pipe_[0]; }
  // Reads the signals that came and calls the handler once for them.
  void dispatch() override;
  void watch(Handler handler) override { handler_ = std::move(handler); }
  // The signal read last; 0 before any.
  int lastSignal() const { return last_; }

 private:
  int pipe_[2] = {-1, -1};
  bool ok_ = false;
  int last_ = 0;
  Handler handler_;
  struct sigaction before_[3] = {};
};
