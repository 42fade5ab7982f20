// What reaches a real window: timers, the hotkey, low-level hooks seeing
// SendInput, device and power notifications, the tray icon.

#include <windows.h>
// The platform headers below need windows.h first.
#include <dbt.h>
#include <shellapi.h>

#include <cstring>
#include <string>

#include "app/veldspan_resources.h"
#include "platform/win32/win32_synthetic_input.h"
#include "window_fixture.h"

namespace {

constexpr std::uint32_t kVkC = 0x43;

void sendInput(std::initializer_list<INPUT> inputs) {
  std::vector<INPUT> all(inputs);
  // All inputs go in one SendInput call, so they enter the input stream together and in the given
  // order.
  SendInput(static_cast<UINT>(all.size()), all.data(), sizeof(INPUT));
}

INPUT key(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  // No flags means a key press.
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}

INPUT mouseMove(int dx, int dy) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = dx;
  in.mi.dy = dy;
  // Without the absolute flag, dx and dy are a relative move.
  in.mi.dwFlags = MOUSEEVENTF_MOVE;
  return in;
}

TEST_F(WindowTest, ATimerFiresWithItsIdUntilKilled) {
  // On success setTimer returns the id it was given, here 7.
  probe.onInit = [&] { EXPECT_EQ(windows.setTimer(probe.self, 7, 20), 7u); };
  probe.onMessage = [&](MessageId m, WParam w, LParam) {
    if (m != kMsgTimer || w != 7) return;
    EXPECT_TRUE(windows.killTimer(probe.self, 7));
    // Killing the same timer a second time must fail.
    EXPECT_FALSE(windows.killTimer(probe.self, 7)) << "no longer running";
    windows.endDialog(probe.self, 7);
  };
  EXPECT_EQ(windows.runModal(blank(), 0, probe), 7);
  // With no window the call fails and returns 0.
  EXPECT_EQ(windows.setTimer(0, 7, 20), 0u) << "no window";
}

TEST_F(WindowTest, AMinimisedWindowIsPaintedAtOnceAndOffersItsIconForDragging) {
  const IconHandle icon = windows.loadIcon(IDR_MAINFRAME);
  ASSERT_NE(icon, 0u);
  EXPECT_EQ(windows.loadIcon(IDR_MAINFRAME), icon) << "loaded once for the program's life";
  EXPECT_EQ(windows.loadIcon(4242), 0u) << "no such icon";
  // Drag-icon queries are answered with the loaded icon, so the SendMessageW in onInit must get
  // that same handle back.
  probe.answers[kMsgQueryDragIcon] = static_cast<LParam>(icon);
  probe.answers[kMsgPaint] = 1;
  probe.onMessage = [&](MessageId m, WParam, LParam) {
    if (m == kMsgPaint) windows.paintIconCentred(probe.self, IDR_MAINFRAME);
  };
  probe.onInit = [&] {
    windows.showWindow(probe.self, true);
    EXPECT_FALSE(windows.isMinimised(probe.self));
    ShowWindow(probe.hwnd(), SW_MINIMIZE);
    EXPECT_TRUE(windows.isMinimised(probe.self));
    // Paint messages are counted before the redraw. redrawWindow must deliver at least one more
    // before it returns.
    const std::size_t before = probe.count(kMsgPaint);
    windows.redrawWindow(probe.self);
    EXPECT_GT(probe.count(kMsgPaint), before) << "painted before the call returned";
    EXPECT_EQ(static_cast<IconHandle>(SendMessageW(probe.hwnd(), WM_QUERYDRAGICON, 0, 0)), icon);
    windows.bringToTopWithoutActivation(probe.self);
    postCommand(kIdOk);
  };
  EXPECT_EQ(windows.runModal(blank(), 0, probe), kIdOk);
}

TEST_F(WindowTest, TheHotKeyIsRegisteredOnceAndArrivesWhenPressed) {
  probe.onInit = [&] {
    EXPECT_TRUE(windows.registerHotKey(probe.self, 144, kModAlt, kVkC));
    // The same Alt combination under another id is refused, because it is already registered.
    EXPECT_FALSE(windows.registerHotKey(probe.self, 145, kModAlt, kVkC)) << "the combination is taken";
    // Alt down, C down, C up, Alt up, sent as one batch.
    sendInput({key(VK_MENU, false), key(kVkC, false), key(kVkC, true), key(VK_MENU, true)});
  };
  probe.onMessage = [&](MessageId m, WParam w, LParam) {
    // The hotkey's id arrives in wParam and becomes the dialog's result, so 144 is expected.
    if (m == kMsgHotKey) windows.endDialog(probe.self, static_cast<int>(w));
  };
  EXPECT_EQ(windows.runModal(blank(), 0, probe), 144);
  // The window has gone; its registration went with it.
  EXPECT_FALSE(windows.unregisterHotKey(probe.self, 144));
}

// The hooks write down what they see and hand it on.
std::vector<std::uint32_t> mouseSeen;
std::vector<std::uint32_t> keysSeen;
// The hook callbacks are plain functions, so the handles they pass on and the window system they
// call through are globals. The test sets them before use.
HookHandle mouseHook = 0;
HookHandle keyboardHook = 0;
WindowSystem* hookWindows = nullptr;

HookResult seeMouse(int code, std::uintptr_t message, const MouseHookRecord* event) {
  // Only action codes that carry a record are written down, but every call is still handed to the
  // next hook.
  if (code == kHookAction && event) mouseSeen.push_back(static_cast<std::uint32_t>(message));
  return hookWindows->callNextMouseHook(mouseHook, code, message, event);
}

HookResult seeKey(int code, std::uintptr_t message, const KeyboardHookRecord* event) {
  // Each entry packs the virtual key into the high 16 bits and the message into the low ones. For
  // example, a control press is kVkControl << 16 | kMsgKeyDown.
  if (code == kHookAction && event) keysSeen.push_back(event->virtualKey << 16 | static_cast<std::uint32_t>(message));
  return hookWindows->callNextKeyboardHook(keyboardHook, code, message, event);
}

TEST_F(WindowTest, LowLevelHooksSeeSendInputIncludingTheSyntheticCtrlKey) {
  // Set before the hooks go in, since a callback may run as soon as one is installed.
  hookWindows = &windows;
  mouseSeen.clear();
  keysSeen.clear();
  mouseHook = windows.installMouseHook(seeMouse);
  keyboardHook = windows.installKeyboardHook(seeKey);
  ASSERT_NE(mouseHook, 0u);
  ASSERT_NE(keyboardHook, 0u);
  Win32SyntheticInput input;
  probe.onInit = [&] {
    sendInput({mouseMove(5, 3)});
    // The control key is pressed and released through the synthetic input wrapper, not the local
    // sendInput helper.
    input.sendKey(kVkControl, false);
    input.sendKey(kVkControl, true);
    // Comes after the input above, so the hooks have seen it by then.
    postCommand(kIdOk);
  };
  EXPECT_EQ(windows.runModal(blank(), 0, probe), kIdOk);
  EXPECT_TRUE(windows.removeHook(mouseHook));
  EXPECT_TRUE(windows.removeHook(keyboardHook));
  EXPECT_FALSE(windows.removeHook(mouseHook)) << "already removed";

  // The X server may add a move of its own (seen once in repeated runs), so
  // ours need not be the only one.
  ASSERT_FALSE(mouseSeen.empty());
  for (std::uint32_t m : mouseSeen) EXPECT_EQ(m, kMsgMouseMove);
  EXPECT_EQ(keysSeen, (std::vector<std::uint32_t>{kVkControl << 16 | kMsgKeyDown, kVkControl << 16 | kMsgKeyUp}));
}

TEST_F(WindowTest, DeviceInterfaceEventsArriveWithTheDeviceNameInUtf8) {
  const Guid usbDevice{0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
  const wchar_t name[] = L"\\\\?\\USB#VID_0312&PID_000A#面板#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";
  // The header is followed by room for the whole name including its terminating NUL, since
  // dbcc_name is a variable-length tail.
  std::vector<std::uint8_t> buffer(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) + sizeof(name));
  auto* record = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(buffer.data());
  // dbcc_size covers both the header and the name.
  record->dbcc_size = static_cast<DWORD>(buffer.size());
  record->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  std::memcpy(record->dbcc_name, name, sizeof(name));

  std::vector<DeviceChangeRecord> records;
  probe.onInit = [&] {
    EXPECT_NE(windows.registerDeviceNotification(probe.self, usbDevice), 0u);
    // Four notifications are sent in turn: an arrival with a record, a node change with none, a
    // suspend, and an end of session.
    SendMessageW(probe.hwnd(), WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(record));
    SendMessageW(probe.hwnd(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    SendMessageW(probe.hwnd(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    SendMessageW(probe.hwnd(), WM_ENDSESSION, TRUE, 0);
    postCommand(kIdOk);
  };
  probe.onMessage = [&](MessageId m, WParam, LParam l) {
    // Only device changes that carry a record are kept. The probe receives them as
    // DeviceChangeRecord with the name already in UTF-8.
    if (m == kMsgDeviceChange && l) records.push_back(*reinterpret_cast<const DeviceChangeRecord*>(l));
  };
  EXPECT_EQ(windows.runModal(blank(), 0, probe), kIdOk);

  // Only the arrival carried a record.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].deviceType, DeviceChangeRecord::kTypeDeviceInterface);
  EXPECT_EQ(records[0].name, "\\\\?\\USB#VID_0312&PID_000A#面板#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
  // Entries 1 to 3 must be the record-less device change, the suspend and the end of session, in
  // the order they were sent.
  ASSERT_EQ(probe.heard.size(), 5u);
  EXPECT_EQ(probe.heard[1].message, kMsgDeviceChange);
  EXPECT_EQ(probe.heard[1].lParam, 0) << "no record";
  EXPECT_EQ(probe.heard[2].message, kMsgPowerBroadcast);
  EXPECT_EQ(probe.heard[2].wParam, kPowerSuspend);
  EXPECT_EQ(probe.heard[3].message, kMsgEndSession);
  EXPECT_EQ(probe.heard[3].wParam, 1u);
}

TEST_F(WindowTest, TheTrayIconIsOneIconPerIdAndComesBackWhenTheShellRestarts) {
  probe.onInit = [&] {
    const TrayIcon icon{probe.self, 138, TrayIcon::kFlagMessage | TrayIcon::kFlagIcon | TrayIcon::kFlagTip,
                        kMsgUser + 1, 138, "Kelvaro 面板"};
    EXPECT_TRUE(windows.addTrayIcon(icon));
    // Adding the same id a second time fails.
    EXPECT_FALSE(windows.addTrayIcon(icon)) << "already there";

    // The shell loses it and announces its restart.
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = probe.hwnd();
    data.uID = 138;
    // The icon is removed directly through the shell, bypassing the wrapper, as a shell restart
    // would lose it.
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    SendMessageW(probe.hwnd(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);

    // The restart message made the wrapper add the icon again, so deleting it now succeeds.
    EXPECT_TRUE(windows.deleteTrayIcon(icon)) << "added again";
    EXPECT_FALSE(windows.deleteTrayIcon(icon));
    SendMessageW(probe.hwnd(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_FALSE(windows.deleteTrayIcon(icon)) << "a deleted icon is not added again";
    postCommand(kIdOk);
  };
  EXPECT_EQ(windows.runModal(blank(), 0, probe), kIdOk);
  EXPECT_TRUE(probe.heard.size() == 1) << "the shell's restart is not the program's message";
}

TEST_F(WindowTest, AMenuChoiceArrivesAsACommandAfterTheMenuCloses) {
  const PopupMenu menu{{1032, "镜像-800x600", true}, {1036, "设置", false}, {1029, "退出", false}};
  // A timer opens the menu from inside the running dialog's message loop rather than from onInit.
  probe.onInit = [&] { windows.setTimer(probe.self, 1, 10); };
  probe.onMessage = [&](MessageId m, WParam w, LParam) {
    if (m == kMsgTimer && w == 1) {
      windows.killTimer(probe.self, 1);
      // The menu's own loop takes the keys: the third item, chosen.
      for (WPARAM vk : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}) PostMessageW(probe.hwnd(), WM_KEYDOWN, vk, 0);
      // The keys were queued before the call so that the menu's loop finds them. When
      // trackPopupMenu returns, the choice has not yet arrived as a command.
      windows.trackPopupMenu(menu, 40, 40, probe.self);
      EXPECT_EQ(probe.count(kMsgCommand), 0u) << "not while the menu is up";
    } else if (m == kMsgCommand) {
      // commandId takes the id out of wParam, so the dialog ends with 1029.
      windows.endDialog(probe.self, commandId(w));
    }
  };
  EXPECT_EQ(windows.runModal(blank(), 0, probe), 1029);
}

}  // namespace

namespace {

// The ring is the user's setting: it reads back as set, so that the program
// can give the user's own back at exit.
TEST_F(WindowTest, ThePointerRingReadsBackAsSet) {
  bool users = false;
  ASSERT_TRUE(windows.getMouseSonar(users));
  // Sets the opposite of the user's value first and then the user's own, so every run leaves the
  // setting as it found it.
  for (const bool on : {!users, users}) {
    ASSERT_TRUE(windows.setMouseSonar(on));
    // Starts as the opposite of what was set, so a call that writes nothing cannot pass.
    bool now = !on;
    ASSERT_TRUE(windows.getMouseSonar(now));
    EXPECT_EQ(now, on);
  }
}

}  // namespace
