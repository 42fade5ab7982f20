/*
 * Turns the compositor's idle and resumed notices into input-hook events. One epoll descriptor
 * watches a repeating timer and the idle notification's connection, and dispatch() serves both.
 * While the user is active the timer fires every kReportInterval and report() sends one event to
 * whichever hook is set. Going idle disarms the timer, and resuming rearms it and reports at once.
 */
#include "platform/wayland/idle_input.h"

#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/window_messages.h"

namespace {

timespec toTimespec(std::chrono::milliseconds ms) {
  // Example: 1500 ms gives 1 s and 500000000 ns.
  return {static_cast<time_t>(ms.count() / 1000), static_cast<long>(ms.count() % 1000) * 1000000L};
}

bool addToEpoll(int epoll, int fd) {
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.fd = fd;
  return epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &e) == 0;
}

}  // namespace

IdleInput::IdleInput(std::chrono::milliseconds idleTimeout) : idle_(static_cast<std::uint32_t>(idleTimeout.count())) {
  if (!idle_.ok()) {
    error_ = idle_.error();
    return;
  }
  timer_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  // Both descriptors share one epoll, so fd() gives the caller a single descriptor to wait on.
  if (timer_ < 0 || epoll_ < 0 || !addToEpoll(epoll_, timer_) || !addToEpoll(epoll_, idle_.fd())) {
    error_ = std::string("cannot watch the idle notification: ") + std::strerror(errno);
    return;
  }
  // The handler is set only once setup has succeeded.
  idle_.watch([this](bool idle) { changed(idle); });
  // Just started, the user counts as at the seat until the compositor says otherwise.
  armReports(true);
}

IdleInput::~IdleInput() {
  if (epoll_ >= 0) close(epoll_);
  if (timer_ >= 0) close(timer_);
}

bool IdleInput::watchMouse(MouseHandler handler) {
  mouse_ = std::move(handler);
  return ok();
}

bool IdleInput::watchKeys(KeyHandler handler) {
  keys_ = std::move(handler);
  return ok();
}

void IdleInput::dispatch() {
  std::uint64_t expirations = 0;
  // The read drains the timer. It fails without blocking when the timer has not fired, and then
  // nothing is reported; nothing is reported while idle either.
  if (read(timer_, &expirations, sizeof expirations) == sizeof expirations && active_) report();
  idle_.dispatch();
}

void IdleInput::changed(bool idle) {
  active_ = !idle;
  armReports(active_);
  if (active_) report();
}

// One event stands for all the input since the last: both hooks turn any into
// the same message.
void IdleInput::report() {
  // The mouse hook takes precedence; keys get events only when no mouse handler is set.
  if (mouse_) {
    mouse_(kMsgMouseMove, MouseHookRecord{});
  } else if (keys_) {
    keys_(kMsgKeyDown, KeyboardHookRecord{});
  }
}

void IdleInput::armReports(bool on) {
  // A zero itimerspec disarms the timer. Equal first and repeat intervals give one tick every
  // kReportInterval.
  const timespec interval = on ? toTimespec(kReportInterval) : timespec{};
  const itimerspec period{interval, interval};
  timerfd_settime(timer_, 0, &period, nullptr);
}
