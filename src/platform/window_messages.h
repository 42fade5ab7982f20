#pragma once

// Window messages and their parameters as the platform numbers them. Every
// window receives its messages through one procedure, so that a window class
// routes them to its named handlers (its message map).

#include <cstdint>
#include <functional>
#include <string>

#include "common/handles.h"

using MessageId = std::uint32_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;

inline constexpr MessageId kMsgInitDialog = 0x0110;
inline constexpr MessageId kMsgCommand = 0x0111;
// A control's notification: wParam the control's id, lParam the code.
inline constexpr MessageId kMsgNotify = 0x004E;
inline constexpr MessageId kMsgTimer = 0x0113;
inline constexpr MessageId kMsgHotKey = 0x0312;
inline constexpr MessageId kMsgMouseMove = 0x0200;
inline constexpr MessageId kMsgLButtonDown = 0x0201;
inline constexpr MessageId kMsgLButtonUp = 0x0202;
inline constexpr MessageId kMsgLButtonDblClk = 0x0203;
inline constexpr MessageId kMsgRButtonDown = 0x0204;
inline constexpr MessageId kMsgRButtonUp = 0x0205;
inline constexpr MessageId kMsgMouseWheel = 0x020A;
inline constexpr MessageId kMsgMouseHWheel = 0x020E;
inline constexpr MessageId kMsgKeyDown = 0x0100;
inline constexpr MessageId kMsgKeyUp = 0x0101;
inline constexpr MessageId kMsgSysKeyDown = 0x0104;
inline constexpr MessageId kMsgSysKeyUp = 0x0105;
inline constexpr MessageId kMsgDeviceChange = 0x0219;
inline constexpr MessageId kMsgPowerBroadcast = 0x0218;
inline constexpr MessageId kMsgEndSession = 0x0016;
// The window is to be painted; its procedure answers nonzero when it painted.
inline constexpr MessageId kMsgPaint = 0x000F;
// The minimised window is about to be dragged: the answer is the icon to show.
inline constexpr MessageId kMsgQueryDragIcon = 0x0037;
// A command from another process of the same user (kelvaro --clear-ghost):
// lParam the address of a RemoteCommand. Numbered as the platform's message
// that carries data between processes. The window answers 1 when it took the
// command, which it then answers through the record.
inline constexpr MessageId kMsgRemoteCommand = 0x004A;
// First message number a program may give its own meaning.
inline constexpr MessageId kMsgUser = 0x0400;

// Command ids of the standard dialog buttons (Enter, Escape and the close box).
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// Device-change events (message kMsgDeviceChange, in wParam).
inline constexpr WParam kDeviceArrival = 0x8000;
inline constexpr WParam kDeviceRemoveComplete = 0x8004;

// Power-broadcast events (message kMsgPowerBroadcast, in wParam).
inline constexpr WParam kPowerSuspend = 4;
inline constexpr WParam kPowerResumeSuspend = 7;

// The record of a device-change event, passed by address in lParam (0 for
// none). The backend fills `name` only for device-interface records.
struct DeviceChangeRecord {
  static constexpr std::uint32_t kTypeDeviceInterface = 5;
  std::uint32_t deviceType = 0;
  std::string name;  // UTF-8
};

// A command of kMsgRemoteCommand: its text ("clear-ghost", "mode
// mirror-800x600") and the means to answer the process that sent it, with an
// empty text when it was done, else with why not. Answered once; the window
// may answer before it is done with the command, when what remains waits for
// the user (a modal dialog).
struct RemoteCommand {
  std::string text;
  std::function<void(const std::string& error)> answer;
};

// The procedure through which a window receives every message.
class WindowProcedure {
 public:
  virtual ~WindowProcedure() = default;
  virtual LParam windowProc(WindowHandle window, MessageId message, WParam wParam,
                            LParam lParam) = 0;
};

// The command id carried by a kMsgCommand's wParam.
constexpr int commandId(WParam wParam) { return static_cast<int>(wParam & 0xFFFF); }
// The control's notification code carried by a kMsgCommand's wParam.
constexpr int notifyCode(WParam wParam) { return static_cast<int>((wParam >> 16) & 0xFFFF); }
constexpr WParam makeCommand(int id, int code) {
  return (static_cast<WParam>(code & 0xFFFF) << 16) | static_cast<WParam>(id & 0xFFFF);
}

// Notification codes: a click, an edit's changed text (in kMsgCommand), and a
// control about to be drawn (in kMsgNotify).
inline constexpr int kBnClicked = 0;
inline constexpr int kEnChange = 0x0300;
inline constexpr LParam kNmCustomDraw = -12;
