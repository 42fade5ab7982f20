// The Qt window system's messages besides the controls: timers, paint, the
// foreground window, and what the desktop's event sources deliver (hooks,
// hotkey, device changes, sleep and resume).

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QSessionManager>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/veldspan_dialog_template.h"
#include "app/veldspan_resources.h"
#include "platform/x11/qt_window_system.h"
#include "qt_test_support.h"
#include "settings/gray_param_template.h"

namespace {

// Each test gets its own fakes, window system and recording procedure. open creates a modeless
// window whose messages all go to procedure.
class QtWindowSystemTest : public ::testing::Test {
 protected:
  WindowHandle open(const DialogTemplate& d = VeldspanDialogTemplate(), WindowHandle owner = 0) {
    return windows.createModeless(d, owner, procedure);
  }

  FakeRawInput input;
  FakeDeviceMonitor devices;
  FakePowerMonitor power;
  QtWindowSystem windows{input, devices, power};
  RecordingProcedure procedure;
};

// Each timer's id arrives in kMsgTimer; setting a running id replaces it, and
// a killed timer stays quiet.
TEST_F(QtWindowSystemTest, TimersFireWithTheirIdUntilKilled) {
  const WindowHandle window = open();
  // Timer id 0 and an unknown window handle both return 0 instead of an id. Setting id 7 a second
  // time with 5 ms replaces its 1000000 ms timer, so id 7 then ticks quickly.
  EXPECT_EQ(windows.setTimer(window, 0, 10), 0u);
  EXPECT_EQ(windows.setTimer(window + 1, 7, 10), 0u);
  EXPECT_EQ(windows.setTimer(window, 7, 1000000), 7u);
  EXPECT_EQ(windows.setTimer(window, 7, 5), 7u);
  EXPECT_EQ(windows.setTimer(window, 8, 5), 8u);
  // At least three ticks of each id show that both timers are running.
  ASSERT_TRUE(waitFor([&] { return procedure.count(kMsgTimer, 7) >= 3 && procedure.count(kMsgTimer, 8) >= 3; }));
  EXPECT_TRUE(windows.killTimer(window, 7));
  EXPECT_FALSE(windows.killTimer(window, 7));
  const int sevens = procedure.count(kMsgTimer, 7);
  const int eights = procedure.count(kMsgTimer, 8);
  // Three more ticks of id 8 give id 7 time to tick again if its kill had failed.
  ASSERT_TRUE(waitFor([&] { return procedure.count(kMsgTimer, 8) >= eights + 3; }));
  EXPECT_EQ(procedure.count(kMsgTimer, 7), sevens);
}

// A window's timers go with it.
TEST_F(QtWindowSystemTest, ClosedWindowHearsNoMore) {
  const WindowHandle window = open();
  windows.setTimer(window, 9, 5);
  // Deleting the widget must drop its timers and its handle. A message sent to the dead handle is
  // answered with 0.
  delete QWidget::find(static_cast<WId>(window));
  EXPECT_FALSE(windows.killTimer(window, 9));
  EXPECT_EQ(windows.sendMessage(window, kMsgUser, 0, 0), 0);
}

// A redraw paints before it returns; the icon is painted only while painting.
TEST_F(QtWindowSystemTest, RedrawPaintsAtOnce) {
  const WindowHandle window = open();
  windows.showWindow(window, true);
  // The platform paints a window once it is on the screen.
  ASSERT_TRUE(waitFor([&] { return QWidget::find(static_cast<WId>(window))->windowHandle()->isExposed(); }));
  // Counted only after the window is exposed, so paints from being shown are not mistaken for the
  // redraw's.
  const int before = procedure.count(kMsgPaint);
  windows.redrawWindow(window);
  // The check follows the redraw with no wait, so the paint has to happen inside redrawWindow.
  EXPECT_EQ(procedure.count(kMsgPaint), before + 1);
  windows.paintIconCentred(window, IDR_MAINFRAME);  // outside painting: nothing, no crash
  EXPECT_FALSE(windows.isMinimised(window));
}

TEST_F(QtWindowSystemTest, ProgramIconLoadsOnceAndUnknownIsNone) {
  // The same resource id gives the same handle each time; the unknown id 4242 gives 0.
  const IconHandle icon = windows.loadIcon(IDR_MAINFRAME);
  EXPECT_NE(icon, 0u);
  EXPECT_EQ(windows.loadIcon(IDR_MAINFRAME), icon);
  EXPECT_EQ(windows.loadIcon(4242), 0u);
  const WindowHandle window = open();
  windows.setWindowIcon(window, IDR_MAINFRAME);
  EXPECT_FALSE(QWidget::find(static_cast<WId>(window))->windowIcon().isNull());
}

// Raised without activation, a window leaves the foreground as it was.
TEST_F(QtWindowSystemTest, ForegroundIsTheActivatedWindow) {
  const WindowHandle window = open();
  // A second window from another template gives the first something to compete with for the
  // foreground.
  const WindowHandle other = open(GrayParamTemplate());
  windows.showWindow(window, true);
  windows.showWindow(other, true);
  windows.setForegroundWindow(window);
  // Activation is asynchronous, so the foreground window is polled rather than read once.
  ASSERT_TRUE(waitFor([&] { return windows.foregroundWindow() == window; }));
  windows.bringToTopWithoutActivation(other);
  windows.redrawWindow(other);
  EXPECT_EQ(windows.foregroundWindow(), window);
}

// A modeless dialog that ends is only hidden; the pointer over a window is its
// mouse-move message; the pointer's place is in desktop pixels.
TEST_F(QtWindowSystemTest, ModelessEndHidesAndPointerReachesWindow) {
  const WindowHandle window = open();
  QWidget* widget = QWidget::find(static_cast<WId>(window));
  windows.showWindow(window, true);
  // endDialog on a modeless window hides it, but its controls are still reachable.
  windows.endDialog(window, kIdOk);
  EXPECT_FALSE(widget->isVisible());
  EXPECT_NE(windows.control(window, IDC_WELCOME), nullptr);

  windows.showWindow(window, true);
  ASSERT_TRUE(waitFor([&] { return widget->windowHandle()->isExposed(); }));
  // The move is sent only after exposure, when the window is on the screen.
  QTest::mouseMove(widget, QPoint(3, 3));
  EXPECT_TRUE(waitFor([&] { return procedure.count(kMsgMouseMove) >= 1; }));

  // The pointer moves asynchronously, so its position is polled, and the last reading is printed
  // if the wait fails.
  QCursor::setPos(123, 45);
  int x = 0;
  int y = 0;
  EXPECT_TRUE(waitFor([&] {
    windows.cursorPosition(x, y);
    return x == 123 && y == 45;
  })) << x << "," << y;
}

// The icon is painted in the middle of the window while it is painted.
TEST_F(QtWindowSystemTest, IconPaintedCentredWhilePainting) {
  // The answer draws the icon during each paint and returns 1; every other message is answered
  // with 0.
  procedure.answer = [this](WindowHandle window, MessageId message, WParam, LParam) -> LParam {
    if (message != kMsgPaint) return 0;
    windows.paintIconCentred(window, IDR_MAINFRAME);
    return 1;
  };
  // A template with no controls, so only the icon can make the centre differ from the corner.
  const DialogTemplate empty{1, "icon", "MS Shell Dlg", 8, 100, 80, false, {}};
  const WindowHandle window = open(empty);
  QWidget* widget = QWidget::find(static_cast<WId>(window));
  // grab renders the widget through a paint, so the icon is drawn inside painting. The centre is
  // compared with a pixel 2 from the left edge and 3 up from the bottom, which the icon does not
  // cover.
  const QImage picture = widget->grab().toImage();
  EXPECT_NE(picture.pixel(picture.rect().center()), picture.pixel(2, picture.height() - 3));
  // Without the answer, nothing is drawn over the background, so the centre matches the corner.
  procedure.answer = nullptr;
  const QImage plain = widget->grab().toImage();
  EXPECT_EQ(plain.pixel(plain.rect().center()), plain.pixel(2, plain.height() - 3));
}

TEST_F(QtWindowSystemTest, NoPointerRingOnX11) { EXPECT_FALSE(windows.setMouseSonar(true)); }

// The newest hook sees each event first and hands it on down the chain;
// raw input is watched only while a hook of its kind is installed.
HookHandle gNewer = 0;
// The handles and the call log are at namespace scope because hooks are plain function pointers
// with no context argument.
HookHandle gNewest = 0;
std::vector<std::string> gHookCalls;
// Logs the code, the message and the position. It returns 0 while the log holds fewer than three
// entries; in this test it is called second, so it returns 0.
HookResult newerMouseHook(int code, std::uintptr_t message, const MouseHookRecord* e) {
  gHookCalls.push_back("newer " + std::to_string(code) + " " + std::to_string(message) + " " +
                       std::to_string(e->x) + "," + std::to_string(e->y));
  return gHookCalls.size() < 3 ? 0 : 1;
}
QtWindowSystem* gWindows = nullptr;
// Logs only mouseData, then hands the same event on with its own handle, which reaches the hook
// installed before it.
HookResult newestMouseHook(int code, std::uintptr_t message, const MouseHookRecord* e) {
  gHookCalls.push_back("newest " + std::to_string(e->mouseData));
  return gWindows->callNextMouseHook(gNewest, code, message, e);
}
HookResult keyHook(int code, std::uintptr_t message, const KeyboardHookRecord* e) {
  gHookCalls.push_back("key " + std::to_string(code) + " " + std::to_string(message) + " " +
                       std::to_string(e->virtualKey));
  return 0;
}

TEST_F(QtWindowSystemTest, HookChainSeesRawInput) {
  gWindows = &windows;
  gHookCalls.clear();
  // Installing a null hook fails with handle 0.
  EXPECT_EQ(windows.installMouseHook(nullptr), 0u);
  gNewer = windows.installMouseHook(newerMouseHook);
  gNewest = windows.installMouseHook(newestMouseHook);
  ASSERT_NE(gNewer, 0u);
  ASSERT_NE(gNewest, 0u);
  const HookHandle keys = windows.installKeyboardHook(keyHook);
  ASSERT_NE(keys, 0u);
  EXPECT_TRUE(input.watchingMouse());
  EXPECT_TRUE(input.watchingKeys());

  // The record is x 10, y 20 and mouseData 120 shifted into the high 16 bits.
  input.mouse(kMsgMouseWheel, {10, 20, 120u << 16});
  input.key(kMsgKeyDown, {0x43, 0x2E});
  // Both events go through the fakes' pipes and are delivered only when the loop dispatches them.
  // The three entries are newest, newer and the key hook.
  ASSERT_TRUE(waitFor([] { return gHookCalls.size() == 3; }));
  // newest runs first, and its hand-on reaches newer with the same code 0 and message. The key
  // entry spells out 256 and 67: 67 is 0x43, and the entry matches only while kMsgKeyDown is 256.
  const std::vector<std::string> expected{"newest " + std::to_string(120u << 16),
                                          "newer 0 " + std::to_string(kMsgMouseWheel) + " 10,20",
                                          "key 0 256 67"};
  EXPECT_EQ(gHookCalls, expected);
  // Handing on from the only keyboard hook, with a null record, answers 0.
  EXPECT_EQ(windows.callNextKeyboardHook(keys, kHookAction, kMsgKeyDown, nullptr), 0);

  // A handle can be removed only once. The mouse stays watched while one mouse hook remains and
  // stops with the last one; the keyboard watch ends with its only hook.
  EXPECT_TRUE(windows.removeHook(gNewest));
  EXPECT_FALSE(windows.removeHook(gNewest));
  EXPECT_TRUE(input.watchingMouse());
  EXPECT_TRUE(windows.removeHook(gNewer));
  EXPECT_FALSE(input.watchingMouse());
  EXPECT_TRUE(windows.removeHook(keys));
  EXPECT_FALSE(input.watchingKeys());
}

TEST_F(QtWindowSystemTest, HotKeyIsGrabbedAndReachesItsWindow) {
  const WindowHandle window = open();
  constexpr std::uint32_t kC = 0x43;
  // Registering grabs the combination at the raw input. The same combination under another id is
  // then refused.
  ASSERT_TRUE(windows.registerHotKey(window, 144, kModAlt, kC));
  EXPECT_TRUE(input.grabbed(kModAlt, kC));
  EXPECT_FALSE(windows.registerHotKey(window, 145, kModAlt, kC));
  // holdElsewhere makes the fake refuse this combination, as if another client held it, so
  // registration fails.
  input.holdElsewhere(kModAlt, 0x44);
  EXPECT_FALSE(windows.registerHotKey(window, 146, kModAlt, 0x44));

  // The press goes through the pipe and reaches the window as kMsgHotKey with wParam 144.
  input.press(kModAlt, kC);
  ASSERT_TRUE(waitFor([&] { return procedure.count(kMsgHotKey, 144) == 1; }));
  // Unregistering releases the grab, and a second unregister fails.
  EXPECT_TRUE(windows.unregisterHotKey(window, 144));
  EXPECT_FALSE(input.grabbed(kModAlt, kC));
  EXPECT_FALSE(windows.unregisterHotKey(window, 144));
}

// The record arrives by address, to the windows registered for its class only.
TEST_F(QtWindowSystemTest, DeviceChangeReachesRegisteredWindowWithItsRecord) {
  const InterfaceClass usb{0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
  RecordingProcedure other;
  // A second window with its own procedure that never registers, so it must hear no device
  // changes.
  windows.createModeless(GrayParamTemplate(), 0, other);
  const WindowHandle window = open();
  // An unknown handle cannot register.
  EXPECT_EQ(windows.registerDeviceNotification(window + 1, usb), 0u);
  ASSERT_NE(windows.registerDeviceNotification(window, usb), 0u);
  EXPECT_EQ(devices.watched, usb);

  std::vector<std::string> names;
  // The record arrives as a pointer in lParam, and its name is copied during the call.
  procedure.answer = [&](WindowHandle, MessageId message, WParam, LParam lParam) -> LParam {
    if (message == kMsgDeviceChange) names.push_back(reinterpret_cast<const DeviceChangeRecord*>(lParam)->name);
    return 1;
  };
  const std::string name = "/sys/bus/usb/devices/1-2#VID_0312&PID_000A#";
  // Arrival, then removal, each delivered on its own through the device pipe.
  devices.change(kDeviceArrival, {DeviceChangeRecord::kTypeDeviceInterface, name});
  devices.change(kDeviceRemoveComplete, {DeviceChangeRecord::kTypeDeviceInterface, name});
  ASSERT_TRUE(waitFor([&] { return names.size() == 2; }));
  EXPECT_EQ(procedure.count(kMsgDeviceChange, kDeviceArrival), 1);
  EXPECT_EQ(procedure.count(kMsgDeviceChange, kDeviceRemoveComplete), 1);
  EXPECT_EQ(names, (std::vector<std::string>{name, name}));
  EXPECT_EQ(other.count(kMsgDeviceChange), 0);
}

TEST_F(QtWindowSystemTest, SleepAndResumeReachTheWindows) {
  open();
  // Suspend, then resume; each must reach the window as kMsgPowerBroadcast with the event in
  // wParam.
  power.power(kPowerSuspend);
  power.power(kPowerResumeSuspend);
  ASSERT_TRUE(waitFor([&] { return procedure.count(kMsgPowerBroadcast) == 2; }));
  EXPECT_EQ(procedure.count(kMsgPowerBroadcast, kPowerSuspend), 1);
  EXPECT_EQ(procedure.count(kMsgPowerBroadcast, kPowerResumeSuspend), 1);
}

// What Qt does when the session manager asks the program to save its work
// before the session ends.
TEST_F(QtWindowSystemTest, SessionEndReachesTheWindows) {
  open();
  // The test needs the application to have a QSessionManager child.
  QSessionManager* manager = qApp->findChild<QSessionManager*>();
  ASSERT_NE(manager, nullptr);
  // Emitting the signal directly is synchronous, so the kMsgEndSession with wParam 1 must already
  // be recorded when emit returns.
  emit qApp->commitDataRequest(*manager);
  EXPECT_EQ(procedure.count(kMsgEndSession, 1), 1);
}

}  // namespace
