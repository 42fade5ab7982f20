#pragma once

#include <QIcon>
#include <QObject>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/hook_chain.h"
#include "platform/window_system.h"
#include "platform/x11/desktop_events.h"
#include "platform/x11/xcb_connection.h"

class QSocketNotifier;
class QSystemTrayIcon;
class QTimer;
class QtDialog;

// Windows over Qt Widgets on the UI thread (the thread of the QApplication,
// which the program makes first): our dialog templates become QDialogs, timers
// are QTimers, the tray icon is a QSystemTrayIcon and its menu a QMenu. What
// the desktop says besides (raw input for the hooks, the hotkey, the panel's
// arrival and removal, sleep and resume) comes from the event sources, whose
// descriptors the Qt loop watches. Window handles are X window ids, so the
// foreground window compares with ours.
class QtWindowSystem : public WindowSystem {
 public:
  // Made after the QApplication, on its thread; the sources outlive it.
  // Sleep and resume reach every open window, as does the session's end
  // (Qt's commit-data request from the session manager).
  QtWindowSystem(RawInput& input, DeviceMonitor& devices, PowerMonitor& power);
  ~QtWindowSystem() override;
  QtWindowSystem(const QtWindowSystem&) = delete;
  QtWindowSystem& operator=(const QtWindowSystem&) = delete;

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
  // The active window of the desktop (the window manager's, else the input
  // focus), ours or another program's.
  WindowHandle foregroundWindow() override;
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

  // Starts watching the source's descriptor once it has one: a source whose
  // handlers are its own business, such as the layout's changes.
  void watch(EventSource& source);

  // False when no tray host shows the icon yet; the icon is kept all the
  // same and appears when a host starts. Until then a right click in the
  // owner's window is a right click on the icon, which opens its menu.
  bool addTrayIcon(const TrayIcon& icon) override;
  bool deleteTrayIcon(const TrayIcon& icon) override;
  // A tray host is there: the session's status-notifier watcher, or an
  // XEmbed tray (the owner of the screen's tray selection).
  bool trayAvailable() override;
  void trackPopupMenu(const PopupMenu& menu, int x, int y, WindowHandle owner) override;
  void cursorPosition(int& x, int& y) override;

  // X11 has no pointer-location ring: always false, and nothing is changed.
  bool setMouseSonar(bool on) override;
  bool getMouseSonar(bool& on) override;

  // Calls `handler` on the UI loop for each request from `source`, which
  // outlives this.
  void onRequest(RequestSource& source, RequestSource::Handler handler);
  // Ends the program as the session's end does (kMsgEndSession to every
  // window), once the menus, boxes and dialogs open over the main window are
  // closed, each as its close box closes it; the request is made once.
  void endSession();
  // Brings the program's own top-level windows to the front, restored from
  // the taskbar, with the dialog or box open over them.
  void presentWindows();
  // Hands a command of another process to the program's top-level windows as
  // kMsgRemoteCommand until one takes it; answers it as not taken when none
  // does (as before the main window is up).
  void deliverCommand(RemoteCommand& command);

 private:
  struct HotKey {
    std::uint32_t modifiers = 0;
    std::uint32_t virtualKey = 0;
  };
  struct ShownTrayIcon {
    TrayIcon record;
    std::unique_ptr<QSystemTrayIcon> icon;
  };
  struct Notification {
    WindowHandle window = 0;
    InterfaceClass interfaceClass;
  };

  QtDialog* find(WindowHandle window) const;
  QtDialog* create(const DialogTemplate& dialog, WindowHandle owner, WindowProcedure& procedure,
                   bool modal);
  // The window is gone: its timers, hotkeys and notifications go with it.
  void forget(WindowHandle window);
  // Every open window hears of it, as every top-level window does on the platform.
  void broadcast(MessageId message, WParam wParam);
  const QIcon& icon(int iconResource);
  void deliverDeviceChange(const InterfaceClass& interfaceClass, WParam event,
                           const DeviceChangeRecord& record);
  bool updateInputWatch();
  HookHandle watched(HookHandle hook);
  // Desktop pixels to Qt's coordinates.
  static QPoint logicalPoint(int x, int y);
  // The icon's owner hears of a mouse message from its loop.
  void postTrayMessage(const TrayIcon& icon, MessageId mouse);
  // A right click in the window where no tray shows its icons.
  void openTrayMenuFrom(WindowHandle window);
  // Closes the menu, box or dialog on top, if one is open, and tries again
  // later; ends the session once none is, or once the attempts are used up.
  void endSessionWhenUnblocked(int attemptsLeft);

  RawInput& input_;
  DeviceMonitor& devices_;
  PowerMonitor& power_;
  XcbConnection x_;
  // The receiver of our connections, so that none outlives us.
  QObject context_;
  std::map<WindowHandle, QtDialog*> windows_;
  std::map<std::pair<WindowHandle, TimerId>, std::unique_ptr<QTimer>> timers_;
  std::map<std::pair<WindowHandle, int>, HotKey> hotKeys_;
  HookChain hooks_{1, 1};
  std::vector<Notification> notifications_;
  std::map<std::pair<WindowHandle, std::uint32_t>, ShownTrayIcon> trayIcons_;
  std::map<int, QIcon> icons_;
  std::map<EventSource*, std::unique_ptr<QSocketNotifier>> notifiers_;
  bool endingSession_ = false;
};
