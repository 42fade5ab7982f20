#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/win32/win32_control.h"
#include "platform/window_system.h"

// Windows as the platform makes them: our dialog templates become real dialog
// windows whose messages are translated into the port's messages, timers and
// the hotkey are the system's own, the input hooks are low-level hooks, the
// tray icon lives in the shell's notification area. The window system is
// one per process and is used from the UI thread only.
class Win32WindowSystem : public WindowSystem {
 public:
  // `module` holds the icon and bitmap resources.
  explicit Win32WindowSystem(HINSTANCE module);
  ~Win32WindowSystem() override;
  Win32WindowSystem(const Win32WindowSystem&) = delete;
  Win32WindowSystem& operator=(const Win32WindowSystem&) = delete;

  int runModal(const DialogTemplate& dialog, WindowHandle owner, WindowProcedure& procedure) override;
  WindowHandle createModeless(const DialogTemplate& dialog, WindowHandle owner,
                              WindowProcedure& procedure) override;
  void endDialog(WindowHandle window, int result) override;
  DialogControl* control(WindowHandle window, int id) override;
  void showWindow(WindowHandle window, bool show) override;
  void minimiseWindow(WindowHandle window) override;
  void setCaption(WindowHandle window, const std::string& caption) override;
  void setWindowIcon(WindowHandle window, int iconResource) override;
  void setForegroundWindow(WindowHandle window) override;
  void redrawWindow(WindowHandle window) override;
  void bringToTopWithoutActivation(WindowHandle window) override;
  bool isMinimised(WindowHandle window) override;
  void paintIconCentred(WindowHandle window, int iconResource) override;
  IconHandle loadIcon(int iconResource) override;
  WindowHandle foregroundWindow() override;
  // Sends the platform's message of that number.
  LParam sendMessage(WindowHandle window, MessageId message, WParam wParam, LParam lParam) override;

  TimerId setTimer(WindowHandle window, TimerId id, std::uint32_t periodMs) override;
  bool killTimer(WindowHandle window, TimerId id) override;
  bool registerHotKey(WindowHandle window, int id, std::uint32_t modifiers,
                      std::uint32_t virtualKey) override;
  bool unregisterHotKey(WindowHandle window, int id) override;

  HookHandle installMouseHook(MouseHookProc procedure) override;
  HookHandle installKeyboardHook(KeyboardHookProc procedure) override;
  bool removeHook(HookHandle hook) override;
  HookResult callNextMouseHook(HookHandle hook, int code, std::uintptr_t message,
                               const MouseHookRecord* event) override;
  HookResult callNextKeyboardHook(HookHandle hook, int code, std::uintptr_t message,
                                  const KeyboardHookRecord* event) override;

  DeviceNotifyHandle registerDeviceNotification(WindowHandle window,
                                                const InterfaceClass& interfaceClass) override;

  bool addTrayIcon(const TrayIcon& icon) override;
  bool deleteTrayIcon(const TrayIcon& icon) override;
  // The shell keeps a notification area; icons come back when it restarts.
  bool trayAvailable() override { return true; }
  void trackPopupMenu(const PopupMenu& menu, int x, int y, WindowHandle owner) override;
  void cursorPosition(int& x, int& y) override;
  bool setMouseSonar(bool on) override;
  bool getMouseSonar(bool& on) override;

 private:
  // What a dialog window keeps from its making to its destruction.
  struct Dialog {
    Win32WindowSystem* system = nullptr;
    WindowProcedure* procedure = nullptr;
    const DialogTemplate* source = nullptr;
    HBITMAP background = nullptr;  // the template's picture, when it has one
  };

  std::unique_ptr<Dialog> newDialog(const DialogTemplate& dialog, WindowProcedure& procedure);
  static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The port's procedure hears of the message; false when it is none of the port's.
  bool translate(Dialog& dialog, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                 LRESULT& result);
  bool paintBackground(const Dialog& dialog, HWND window, HDC dc) const;
  // A minimised window paints itself between BeginPaint and EndPaint; any
  // other is left to the dialog manager.
  LRESULT paint(WindowProcedure& procedure, HWND window);
  void forget(HWND window);
  bool notifyIcon(DWORD action, const TrayIcon& icon);
  // The shell restarted and lost every icon: add ours again.
  void addTrayIconsAgain();
  HICON loadIcon(int resource, int size) const;

  HINSTANCE module_;
  UINT taskbarCreated_;
  std::map<HWND, std::unique_ptr<Dialog>> dialogs_;
  std::map<std::pair<HWND, int>, std::unique_ptr<Win32Control>> controls_;
  std::vector<TrayIcon> trayIcons_;
  std::vector<HDEVNOTIFY> notifications_;
  HWND paintingWindow_ = nullptr;
  HDC paintingDc_ = nullptr;  // while paintingWindow_ handles WM_PAINT
};
