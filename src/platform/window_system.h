#pragma once

// Windows and what reaches them: windows built from dialog templates with
// controls addressed by id, the event loop that delivers their messages on the
// UI thread, timers, the hotkey, global input hooks, device notifications, the
// tray icon and its popup menu, and the pointer-location ring. Texts are UTF-8;
// a backend converts at its edge. UI thread only.

#include <cstdint>
#include <string>

#include "common/guid.h"
#include "common/handles.h"
#include "platform/dialog_control.h"
#include "platform/dialog_template.h"
#include "platform/input_hooks.h"
#include "platform/tray_menu.h"
#include "platform/window_messages.h"

// The hotkey's modifier keys.
inline constexpr std::uint32_t kModAlt = 0x0001;

// A class of device interfaces.
using InterfaceClass = Guid;

using TimerId = std::uintptr_t;             // 0 means none
using IconHandle = std::uintptr_t;          // 0 means none
using DeviceNotifyHandle = std::uintptr_t;  // 0 means none

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Makes the dialog's window and controls, calls its procedure with
  // kMsgInitDialog, shows it (whether or not the template says visible) unless
  // it ended there, and delivers its messages until endDialog; returns
  // endDialog's result.
  virtual int runModal(const DialogTemplate& dialog, WindowHandle owner,
                       WindowProcedure& procedure) = 0;
  // Makes the dialog's window and controls, owned by `owner`, and calls its
  // procedure with kMsgInitDialog; its messages then come through the loop
  // already running. The window goes with its owner. 0 on failure.
  virtual WindowHandle createModeless(const DialogTemplate& dialog, WindowHandle owner,
                                      WindowProcedure& procedure) = 0;
  // Ends the modal loop of `window`, which then returns `result`; a modeless
  // window is only hidden.
  virtual void endDialog(WindowHandle window, int result) = 0;
  // A control of the window; nullptr when the window has none with that id.
  virtual DialogControl* control(WindowHandle window, int id) = 0;
  virtual void showWindow(WindowHandle window, bool show) = 0;
  // To the taskbar, as the window's minimise button does; it stays shown.
  virtual void minimiseWindow(WindowHandle window) = 0;
  virtual void setCaption(WindowHandle window, const std::string& caption) = 0;
  // Both icon sizes.
  virtual void setWindowIcon(WindowHandle window, int iconResource) = 0;
  virtual void setForegroundWindow(WindowHandle window) = 0;
  // Invalidates and erases the whole window and repaints it at once, before
  // returning (kMsgPaint reaches its procedure).
  virtual void redrawWindow(WindowHandle window) = 0;
  // Puts the window at the top of the z-order without moving, sizing or
  // activating it: the foreground window stays as it is.
  virtual void bringToTopWithoutActivation(WindowHandle window) = 0;
  virtual bool isMinimised(WindowHandle window) = 0;
  // While the window handles kMsgPaint: paints the icon resource at its
  // default size centred in the window's client area.
  virtual void paintIconCentred(WindowHandle window, int iconResource) = 0;
  // The icon resource loaded once for the program's life; 0 when it has none.
  virtual IconHandle loadIcon(int iconResource) = 0;
  // The window the user works in now; 0 when there is none.
  virtual WindowHandle foregroundWindow() = 0;
  // Delivers the message to the window's procedure at once; returns its answer.
  virtual LParam sendMessage(WindowHandle window, MessageId message, WParam wParam,
                             LParam lParam) = 0;

  // kMsgTimer with wParam `id` every `periodMs`; setting a running id replaces
  // it. Returns the id, or 0 on failure.
  virtual TimerId setTimer(WindowHandle window, TimerId id, std::uint32_t periodMs) = 0;
  virtual bool killTimer(WindowHandle window, TimerId id) = 0;
  // kMsgHotKey with wParam `id` when the combination is pressed anywhere.
  virtual bool registerHotKey(WindowHandle window, int id, std::uint32_t modifiers,
                              std::uint32_t virtualKey) = 0;
  virtual bool unregisterHotKey(WindowHandle window, int id) = 0;

  // Hooks run on the installing thread; 0 when not installed.
  virtual HookHandle installMouseHook(MouseHookProc procedure) = 0;
  virtual HookHandle installKeyboardHook(KeyboardHookProc procedure) = 0;
  virtual bool removeHook(HookHandle hook) = 0;
  virtual HookResult callNextMouseHook(HookHandle hook, int code, std::uintptr_t message,
                                       const MouseHookRecord* event) = 0;
  virtual HookResult callNextKeyboardHook(HookHandle hook, int code, std::uintptr_t message,
                                          const KeyboardHookRecord* event) = 0;

  // Arrival and removal of device interfaces of this class reach the window
  // as kMsgDeviceChange; 0 on failure.
  virtual DeviceNotifyHandle registerDeviceNotification(WindowHandle window,
                                                        const InterfaceClass& interfaceClass) = 0;

  // False when an icon with the same owner and id exists (add) or does not (delete).
  virtual bool addTrayIcon(const TrayIcon& icon) = 0;
  virtual bool deleteTrayIcon(const TrayIcon& icon) = 0;
  // Whether the desktop shows tray icons now; without it a window hidden
  // into the tray could not be found again.
  virtual bool trayAvailable() = 0;
  // Shows the menu at (x, y) until the user chooses or dismisses it; a choice
  // reaches `owner` afterwards as kMsgCommand.
  virtual void trackPopupMenu(const PopupMenu& menu, int x, int y, WindowHandle owner) = 0;
  // Where the pointer is, in desktop coordinates.
  virtual void cursorPosition(int& x, int& y) = 0;

  // The pointer-location ring: set, written to the user profile and broadcast.
  // False where the system has no such ring (nothing is set).
  virtual bool setMouseSonar(bool on) = 0;
  // The ring's setting; false where the system has no such ring.
  virtual bool getMouseSonar(bool& on) = 0;
};
