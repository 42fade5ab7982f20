#pragma once

// Real windows under the real window system: a dialog procedure that writes
// down what reaches it and lets a test act at its start-up and on each message.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <vector>

#include "platform/win32/win32_window_system.h"

struct Heard {
  MessageId message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
};

class Probe : public WindowProcedure {
 public:
  // What a run returns when what it waited for never came.
  static constexpr int kGaveUp = 999;
  static constexpr TimerId kWatchdog = 0x7777;
  static constexpr std::uint32_t kWatchdogMs = 10000;

  explicit Probe(WindowSystem& windows) : windows_(windows) {}

  // OK and Cancel end the dialog with their ids, as the standard dialog does;
  // a dialog whose awaited message never comes ends after the watchdog's period.
  LParam windowProc(WindowHandle window, MessageId message, WParam wParam, LParam lParam) override {
    if (message == kMsgInitDialog) {
      self = window;
      windows_.setTimer(window, kWatchdog, kWatchdogMs);
      if (onInit) onInit();
      return 1;
    }
    if (message == kMsgTimer && wParam == kWatchdog) {
      windows_.endDialog(window, kGaveUp);
      return 0;
    }
    heard.push_back({message, wParam, lParam});
    if (onMessage) onMessage(message, wParam, lParam);
    if (message == kMsgCommand && (commandId(wParam) == kIdOk || commandId(wParam) == kIdCancel)) {
      windows_.endDialog(window, commandId(wParam));
    }
    const auto answer = answers.find(message);
    return answer == answers.end() ? 0 : answer->second;
  }

  std::size_t count(MessageId message) const {
    std::size_t n = 0;
    for (const Heard& h : heard) n += h.message == message ? 1 : 0;
    return n;
  }
  HWND hwnd() const { return reinterpret_cast<HWND>(self); }

  WindowHandle self = 0;
  std::vector<Heard> heard;
  std::function<void()> onInit;
  std::function<void(MessageId, WParam, LParam)> onMessage;
  std::map<MessageId, LParam> answers;  // what the procedure answers, 0 otherwise

 private:
  WindowSystem& windows_;
};

class WindowTest : public ::testing::Test {
 protected:
  // An empty dialog to receive messages.
  static const DialogTemplate& blank() {
    static const DialogTemplate t{900, "probe", "MS Shell Dlg", 8, 120, 60, true, {}};
    return t;
  }
  void postCommand(int id) { PostMessageW(probe.hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

  Win32WindowSystem windows{GetModuleHandleW(nullptr)};
  Probe probe{windows};
};
