#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/clock.h"
#include "platform/hook_chain.h"
#include "platform/sim/sim_control.h"
#include "platform/sim/sim_timers.h"
#include "platform/window_system.h"

// Windows in memory. They keep their controls so that a test can click, type
// and read them; tray icons, menus and the other calls are recorded. Events
// that a test injects are delivered in order on the thread that runs the loop,
// each at its time on the platform clock, with the window timers firing between
// them as the clock reaches them. One thread only: the UI thread.
class SimWindowSystem : public WindowSystem {
 public:

  // A message to a window; `target` 0 is the first window still open.
  struct Message {
    WindowHandle target = 0;
    MessageId message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    std::optional<DeviceChangeRecord> record;  // passed by address in lParam
  };
  // Input anywhere on the desktop: through the hooks, and to `overWindow`
  // (when it is shown) as its own mouse-move message.
  struct MouseInput {
    MessageId message = kMsgMouseMove;
    int x = 0;
    int y = 0;
    std::uint32_t mouseData = 0;
    WindowHandle overWindow = 0;
  };
  // A key: through the hooks; a key down that matches a registered hotkey also
  // sends that hotkey's message.
  struct KeyInput {
    MessageId message = kMsgKeyDown;
    std::uint32_t virtualKey = 0;
    std::uint32_t modifiers = 0;
  };
  struct Foreground {
    WindowHandle window = 0;
  };
  // Anything else the simulated world does at that time.
  struct Call {
    std::function<void()> action;
  };
  using Event = std::variant<Message, MouseInput, KeyInput, Foreground, Call>;

  struct ShownMenu {
    PopupMenu menu;
    int x = 0;
    int y = 0;
    WindowHandle owner = 0;
  };

  // What runModal returns when the injected events ran out before the dialog ended.
  static constexpr int kEventsExhausted = -1;

  // `wait` lets `ms` pass on the clock while nothing is due.
  SimWindowSystem(Clock& clock, std::function<void(std::uint32_t ms)> wait);

  int runModal(const DialogTemplate& dialog, WindowHandle owner,
               WindowProcedure& procedure) override;
  WindowHandle createModeless(const DialogTemplate& dialog, WindowHandle owner,
                              WindowProcedure& procedure) override;
  void endDialog(WindowHandle window, int result) override;
  DialogControl* control(WindowHandle window, int id) override;
  void showWindow(WindowHandle window, bool show) override;
  void minimiseWindow(WindowHandle window) override;
  void setCaption(WindowHandle window, const std::string& caption) override;
  void setWindowIcon(WindowHandle window, int iconResource) override;
  void setForegroundWindow(WindowHandle window) override;
  WindowHandle foregroundWindow() override { return foreground_; }
  void redrawWindow(WindowHandle window) override;
  void bringToTopWithoutActivation(WindowHandle window) override;
  bool isMinimised(WindowHandle window) override;
  void paintIconCentred(WindowHandle window, int iconResource) override;
  IconHandle loadIcon(int iconResource) override;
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
  bool trayAvailable() override { return trayAvailable_; }
  void trackPopupMenu(const PopupMenu& menu, int x, int y, WindowHandle owner) override;
  void cursorPosition(int& x, int& y) override;
  bool setMouseSonar(bool on) override;
  bool getMouseSonar(bool& on) override;

  // Injecting events: at a time on the platform clock, or now (after the
  // events already due).
  void at(std::uint64_t ms, Event event);
  void post(Event event);
  // Drops every injected event not yet delivered, as when the user leaves;
  // a modal loop then ends with kEventsExhausted.
  void clearPending() { pending_.clear(); }
  // Delivers every injected event and the timers due before the last of them.
  void runUntilIdle();
  // Delivers what comes due within `ms`, then lets the rest of `ms` pass.
  void runFor(std::uint64_t ms);

  // The first window still open (0 when none) and what a test sees of it.
  WindowHandle mainWindow() const;
  bool isOpen(WindowHandle window) const { return windows_.count(window) == 1; }
  bool isVisible(WindowHandle window) const;
  int windowIcon(WindowHandle window) const;
  const DialogTemplate* windowTemplate(WindowHandle window) const;
  std::string caption(WindowHandle window) const;
  // The newest open window made from this dialog resource; 0 when none.
  WindowHandle findWindow(int resourceId) const;
  SimControl* simControl(WindowHandle window, int id);
  // Clicks the control as the user would: only an enabled, shown control
  // sends its command. False when it could not be clicked.
  // Check boxes and radio buttons change their state first, as the
  // platform's automatic kinds do.
  bool click(WindowHandle window, int id);
  // Types `text` into an edit as the user would: it replaces the text and
  // tells the window of the change. False when it could not be typed into.
  bool type(WindowHandle window, int id, const std::string& text);
  // Moves a slider as the user would drag it; it is drawn again.
  bool slide(WindowHandle window, int id, int position);
  // The control is drawn again (it got the focus, say): the window hears of
  // it as a custom draw.
  void redraw(WindowHandle window, int id);
  // The user minimises or restores the window, which is then painted.
  void minimise(WindowHandle window, bool minimised);
  // How often the window was redrawn, and the icon painted in it last (0 none).
  int redraws(WindowHandle window) const;
  int paintedIcon(WindowHandle window) const;
  // The window brought to the top last; 0 when none was.
  WindowHandle topWindow() const { return top_; }
  // The icon handle loadIcon gives for the resource.
  static IconHandle iconHandleOf(int iconResource) { return kIconHandleBase + iconResource; }
  // A tray-icon mouse message to the icon's owner; false when there is no such icon.
  bool clickTray(std::uint32_t iconId, std::uint32_t mouseMessage);

  // Makes the next popup menu choose `command` (0 dismisses it).
  void chooseInNextMenu(int command) { menuChoices_.push_back(command); }
  std::uint32_t timerPeriod(WindowHandle window, TimerId id) const;
  bool hotKeyRegistered(WindowHandle window, int id) const;
  std::size_t hooksInstalled() const { return hooks_.size(); }
  std::vector<InterfaceClass> deviceNotifications(WindowHandle window) const;
  const std::vector<TrayIcon>& trayIcons() const { return tray_; }
  // A desktop without a tray host (true by default: one is there).
  void setTrayAvailable(bool available) { trayAvailable_ = available; }
  const std::vector<ShownMenu>& menus() const { return menus_; }
  // The pointer-location ring's setting; none where there is no ring.
  std::optional<bool> mouseSonar() const { return mouseSonar_; }
  // The setting the user had before the program ran (off by default); none
  // for a system without the ring, as X11 is.
  void setMouseSonarSetting(std::optional<bool> setting) { mouseSonar_ = setting; }
  // Hooks that fail to install from now on.
  void refuseHooks(bool refuse) { refuseHooks_ = refuse; }
  // The calls that undo or end something, in order: "killTimer 112",
  // "unregisterHotKey 144", "removeHook", "deleteTrayIcon 138",
  // "setMouseSonar off", "endDialog 2".
  const std::vector<std::string>& endings() const { return endings_; }
  // Told of every pointer movement that mouse input makes.
  std::function<void(int x, int y)> pointerMoved;

 private:
  struct Window {
    DialogTemplate source;
    WindowProcedure* procedure = nullptr;
    WindowHandle owner = 0;
    std::string caption;
    bool visible = false;
    bool minimised = false;
    bool painting = false;
    int redraws = 0;
    int paintedIcon = 0;
    int icon = 0;
    bool modal = false;
    std::optional<int> result;
    std::map<int, std::unique_ptr<SimControl>> controls;
  };
  struct Pending {
    std::uint64_t atMs = 0;
    std::uint64_t sequence = 0;
    Event event;
  };

  // Delivers until `done` holds or nothing is due up to `untilMs` (or, with
  // `stopWhenNoEvents`, no injected event is left).
  void deliver(const std::function<bool()>& done, std::uint64_t untilMs, bool stopWhenNoEvents);
  void waitUntil(std::uint64_t ms);
  void dispatch(Event& event);
  void dispatchMessage(Message& m);
  void dispatchMouse(const MouseInput& input);
  void dispatchKey(const KeyInput& input);
  Window* find(WindowHandle handle);
  // Delivers kMsgPaint to the open window, during which it may paint.
  void paint(WindowHandle window);
  WindowHandle create(const DialogTemplate& dialog, WindowHandle owner, WindowProcedure& procedure,
                      bool modal);
  void toggleCheck(WindowHandle window, const ControlTemplate& clicked);
  // Destroys the window and every window it owns.
  void destroy(WindowHandle handle);
  // Destroys windows whose dialog ended outside a running modal loop.
  void reapEnded();

  Clock& clock_;
  std::function<void(std::uint32_t)> wait_;
  std::map<WindowHandle, Window> windows_;
  std::vector<WindowHandle> inLoop_;  // windows whose modal loop runs, innermost last
  WindowHandle nextWindow_ = 0x10010;
  std::deque<Pending> pending_;
  std::uint64_t sequence_ = 0;
  SimTimers timers_;
  struct HotKey {
    std::uint32_t modifiers = 0;
    std::uint32_t virtualKey = 0;
  };
  std::map<std::pair<WindowHandle, int>, HotKey> hotKeys_;
  HookChain hooks_{0x20010, 0x10};
  bool refuseHooks_ = false;
  std::multimap<WindowHandle, InterfaceClass> notifications_;
  std::vector<TrayIcon> tray_;
  bool trayAvailable_ = true;
  std::vector<ShownMenu> menus_;
  std::deque<int> menuChoices_;
  static constexpr IconHandle kIconHandleBase = 0x30000;
  WindowHandle foreground_ = 0;
  WindowHandle top_ = 0;
  int cursorX_ = 0;
  int cursorY_ = 0;
  std::optional<bool> mouseSonar_ = false;
  std::vector<std::string> endings_;
};
