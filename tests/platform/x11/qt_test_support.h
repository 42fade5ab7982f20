#pragma once

// What the Qt tests share: a wait on the Qt loop bounded by a deadline, a
// procedure that records the messages of its window, and pipe-backed event
// sources standing in for the desktop's (the other side of the seam).

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/x11/desktop_events.h"

// Runs the Qt loop until `done` holds; false when the deadline passed first.
bool waitFor(const std::function<bool()>& done, int deadlineMs = 5000);

struct Recorded {
  MessageId message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
};

class RecordingProcedure : public WindowProcedure {
 public:
  // Answers each message after it is recorded; nullptr answers 0.
  std::function<LParam(WindowHandle, MessageId, WParam, LParam)> answer;

  LParam windowProc(WindowHandle window, MessageId message, WParam wParam, LParam lParam) override;
  int count(MessageId message) const;
  int count(MessageId message, WParam wParam) const;
  // The commands heard, as (id, notification code), in order.
  std::vector<std::pair<int, int>> commands() const;

  WindowHandle window = 0;
  std::vector<Recorded> messages;
};

// Events written into a pipe and handed out one per dispatch(), as a real
// source does when its descriptor is readable. A dispatch() with nothing
// written is a fault of the caller and fails the test.
class PipeQueue {
 public:
  PipeQueue();
  ~PipeQueue();
  PipeQueue(const PipeQueue&) = delete;
  PipeQueue& operator=(const PipeQueue&) = delete;
  int fd() const { return fds_[0]; }
  void post(std::function<void()> event);
  void dispatchOne();

 private:
  int fds_[2] = {-1, -1};
  std::deque<std::function<void()>> events_;
};

class FakeRawInput : public RawInput {
 public:
  int fd() const override { return queue_.fd(); }
  void dispatch() override { queue_.dispatchOne(); }
  bool watchMouse(MouseHandler handler) override;
  bool watchKeys(KeyHandler handler) override;
  bool grabHotKey(std::uint32_t modifiers, std::uint32_t virtualKey, std::function<void()> pressed) override;
  void ungrabHotKey(std::uint32_t modifiers, std::uint32_t virtualKey) override;

  // What the desktop does: events that reach the handlers set at dispatch time.
  void mouse(std::uintptr_t message, MouseHookRecord record);
  void key(std::uintptr_t message, KeyboardHookRecord record);
  void press(std::uint32_t modifiers, std::uint32_t virtualKey);

  bool watchingMouse() const { return static_cast<bool>(mouse_); }
  bool watchingKeys() const { return static_cast<bool>(keys_); }
  bool grabbed(std::uint32_t modifiers, std::uint32_t virtualKey) const;
  // Another client holds this combination: grabbing it fails.
  void holdElsewhere(std::uint32_t modifiers, std::uint32_t virtualKey) { held_ = {modifiers, virtualKey}; }

 private:
  PipeQueue queue_;
  MouseHandler mouse_;
  KeyHandler keys_;
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::function<void()>> grabs_;
  std::pair<std::uint32_t, std::uint32_t> held_{0, 0};
};

class FakeDeviceMonitor : public DeviceMonitor {
 public:
  int fd() const override { return queue_.fd(); }
  void dispatch() override { queue_.dispatchOne(); }
  bool watch(const InterfaceClass& interfaceClass, Handler handler) override;
  void change(WParam event, DeviceChangeRecord record);

  InterfaceClass watched;

 private:
  PipeQueue queue_;
  Handler handler_;
};

class FakePowerMonitor : public PowerMonitor {
 public:
  int fd() const override { return queue_.fd(); }
  void dispatch() override { queue_.dispatchOne(); }
  bool watch(Handler handler) override;
  void power(WParam event);

 private:
  PipeQueue queue_;
  Handler handler_;
};
