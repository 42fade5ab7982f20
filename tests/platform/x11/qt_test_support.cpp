/*
 * Helpers that let the Qt tests drive the window system without a real desktop. waitFor runs a
 * nested Qt event loop that polls a predicate every millisecond until it holds or a deadline
 * passes. RecordingProcedure logs every message its window receives so that tests can count or
 * filter them afterwards. PipeQueue pairs a deque of callbacks with a pipe, writing one byte per
 * posted event. The fake raw input, device and power sources post through it, so their events run
 * only when the window system sees the descriptor readable and calls dispatch.
 */
#include "qt_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>
#include <unistd.h>

// Checks done once before entering any loop, so a condition that already holds returns without
// processing events. The result is done() evaluated again after the loop, so a deadline that
// expires on the same tick the condition turns true still reports true.
bool waitFor(const std::function<bool()>& done, int deadlineMs) {
  if (done()) return true;
  QEventLoop loop;
  QElapsedTimer elapsed;
  elapsed.start();
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done() || elapsed.hasExpired(deadlineMs)) loop.quit();
  });
  // A 1 ms interval polls done about every millisecond, while the nested loop also delivers pipe
  // notifications, timers and other queued events.
  check.start(1);
  loop.exec();
  return done();
}

// window is taken from kMsgInitDialog only, so it stays 0 until the dialog's init message arrives.
// Each message is recorded before answer runs, so messages that answer itself causes are recorded
// after this one.
LParam RecordingProcedure::windowProc(WindowHandle w, MessageId message, WParam wParam, LParam lParam) {
  if (message == kMsgInitDialog) window = w;
  messages.push_back({message, wParam, lParam});
  return answer ? answer(w, message, wParam, lParam) : 0;
}

int RecordingProcedure::count(MessageId message) const {
  int n = 0;
  for (const Recorded& r : messages) n += r.message == message;
  return n;
}

// Matches wParam as well. For example, count(kMsgTimer, 7) counts only the ticks of timer 7 and
// ignores those of timer 8.
int RecordingProcedure::count(MessageId message, WParam wParam) const {
  int n = 0;
  for (const Recorded& r : messages) n += r.message == message && r.wParam == wParam;
  return n;
}

// Splits each kMsgCommand wParam with commandId and notifyCode and keeps arrival order. Other
// messages are skipped.
std::vector<std::pair<int, int>> RecordingProcedure::commands() const {
  std::vector<std::pair<int, int>> out;
  for (const Recorded& r : messages) {
    if (r.message == kMsgCommand) out.emplace_back(commandId(r.wParam), notifyCode(r.wParam));
  }
  return out;
}

// If pipe() fails, both descriptors stay -1 and a non-fatal test failure is recorded, so
// construction still completes.
PipeQueue::PipeQueue() {
  if (pipe(fds_) != 0) ADD_FAILURE() << "no pipe";
}

PipeQueue::~PipeQueue() {
  for (int fd : fds_) {
    if (fd >= 0) close(fd);
  }
}

// The callback is queued before the byte is written, so the event is already in the deque once the
// read end turns readable. One byte per post keeps bytes and events one to one.
void PipeQueue::post(std::function<void()> event) {
  events_.push_back(std::move(event));
  const char byte = 1;
  ASSERT_EQ(write(fds_[1], &byte, 1), 1);
}

// Each call consumes one byte and one event. The event is moved out and popped before it runs, so
// an event that posts another one queues it behind itself.
void PipeQueue::dispatchOne() {
  char byte = 0;
  if (events_.empty() || read(fds_[0], &byte, 1) != 1) {
    ADD_FAILURE() << "dispatch() called with nothing to deliver";
    return;
  }
  std::function<void()> event = std::move(events_.front());
  events_.pop_front();
  event();
}

bool FakeRawInput::watchMouse(MouseHandler handler) {
  mouse_ = std::move(handler);
  return true;
}

bool FakeRawInput::watchKeys(KeyHandler handler) {
  keys_ = std::move(handler);
  return true;
}

// Only the combination set by holdElsewhere is refused; held_ starts as (0, 0). Grabbing an
// already grabbed combination succeeds and replaces its callback.
bool FakeRawInput::grabHotKey(std::uint32_t modifiers, std::uint32_t virtualKey, std::function<void()> pressed) {
  if (held_ == std::make_pair(modifiers, virtualKey)) return false;
  grabs_[{modifiers, virtualKey}] = std::move(pressed);
  return true;
}

void FakeRawInput::ungrabHotKey(std::uint32_t modifiers, std::uint32_t virtualKey) {
  if (grabs_.erase({modifiers, virtualKey}) != 1) ADD_FAILURE() << "ungrab of a combination not grabbed";
}

bool FakeRawInput::grabbed(std::uint32_t modifiers, std::uint32_t virtualKey) const {
  return grabs_.count({modifiers, virtualKey}) == 1;
}

// The record is copied into the closure now, but the handler is read at dispatch time, so a
// handler cleared in between receives nothing.
void FakeRawInput::mouse(std::uintptr_t message, MouseHookRecord record) {
  queue_.post([this, message, record] {
    if (mouse_) mouse_(message, record);
  });
}

void FakeRawInput::key(std::uintptr_t message, KeyboardHookRecord record) {
  queue_.post([this, message, record] {
    if (keys_) keys_(message, record);
  });
}

// The grab is looked up at dispatch. A press of a combination that has no grab is consumed without
// effect.
void FakeRawInput::press(std::uint32_t modifiers, std::uint32_t virtualKey) {
  queue_.post([this, modifiers, virtualKey] {
    auto it = grabs_.find({modifiers, virtualKey});
    if (it != grabs_.end()) it->second();
  });
}

// Keeps the last interface class asked for so that tests can compare it. A later watch replaces
// both the class and the handler.
bool FakeDeviceMonitor::watch(const InterfaceClass& interfaceClass, Handler handler) {
  watched = interfaceClass;
  handler_ = std::move(handler);
  return true;
}

void FakeDeviceMonitor::change(WParam event, DeviceChangeRecord record) {
  queue_.post([this, event, record] {
    if (handler_) handler_(event, record);
  });
}

bool FakePowerMonitor::watch(Handler handler) {
  handler_ = std::move(handler);
  return true;
}

void FakePowerMonitor::power(WParam event) {
  queue_.post([this, event] {
    if (handler_) handler_(event);
  });
}
