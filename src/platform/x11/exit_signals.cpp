/*
 * Routes the exit signals through a non-blocking self-pipe. The constructor installs a one-shot
 * handler that writes each signal's number into the pipe. dispatch() drains the pipe on the UI
 * loop, keeps the last number and calls the handler once.
 */
#include "platform/x11/exit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Where the handler writes; set while an ExitSignals exists.
volatile sig_atomic_t writeEnd = -1;

void onSignal(int signal) {
  // write() may change errno, which the interrupted code could be in the middle of reading.
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  // A full pipe already holds a request to end: nothing is lost.
  [[maybe_unused]] const ssize_t written = write(writeEnd, &number, 1);
  errno = saved;
}

}  // namespace

ExitSignals::ExitSignals() {
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  writeEnd = pipe_[1];
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  ok_ = true;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    // Every signal is tried even after one fails; ok_ ends false if any of them failed.
    ok_ = sigaction(kSignals[i], &action, &before_[i]) == 0 && ok_;
  }
}

ExitSignals::~ExitSignals() {
  if (pipe_[0] < 0) return;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &before_[i], nullptr);
  writeEnd = -1;
  close(pipe_[0]);
  close(pipe_[1]);
}

void ExitSignals::dispatch() {
  unsigned char numbers[16];
  bool any = false;
  ssize_t n = 0;
  // Because the pipe is non-blocking, the loop ends on an empty pipe instead of waiting.
  while ((n = read(pipe_[0], numbers, sizeof numbers)) > 0) {
    last_ = numbers[n - 1];
    any = true;
  }
  if (any && handler_) handler_();
}
