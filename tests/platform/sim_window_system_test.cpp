/*
 * Drives the simulated window system through a Recorder procedure that logs each message it
 * receives with the virtual clock's time. The tests cover timers, posted and scheduled events,
 * modal and modeless dialogs, control state, device notifications, the mouse hook chain, hot keys,
 * the tray and popup menus. Each test gets a fresh SimPlatform from the fixture. A dialog must be
 * run with runModal before its handle or controls are used, since the Recorder only learns its
 * window from the first message it gets.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/sim/sim_platform.h"

using ::testing::ElementsAre;

namespace {

// The true flag makes the template visible, as the visibility test checks. Only controls 10 (push
// button) and 11 (slider) exist, so a lookup of 12 finds nothing.
const DialogTemplate kDialog{7, "test", "font", 9, 100, 50, true,
                             {{10, ControlKind::PushButton, "go", 0, 0, 10, 10},
                              {11, ControlKind::Slider, "", 0, 0, 10, 10}}};

// Writes down every message with the virtual time it arrived at; runs an
// action on init and on command 99.
class Recorder : public WindowProcedure {
 public:
  // The platform is held by reference for its clock, used to stamp the log, and for endDialog.
  explicit Recorder(SimPlatform& sim) : sim_(sim) {}

  // self is overwritten on every message, so callbacks run after init can use it. Each entry reads
  // "time:name:wParam", e.g. "100:timer:1". Command 99 ends the dialog with 5, which is the value
  // runModal returns in the timer test.
  LParam windowProc(WindowHandle window, MessageId message, WParam wParam, LParam) override {
    self = window;
    log.push_back(std::to_string(sim_.clock.monotonicMs()) + ":" + name(message) + ":" +
                  std::to_string(wParam));
    if (message == kMsgInitDialog && onInit) onInit();
    if (message == kMsgCommand && wParam == 99) sim_.windows.endDialog(window, 5);
    return 0;
  }

  // Ids without a name are logged as their number, which is why the tray's kMsgUser + 1 appears as
  // "1025".
  static std::string name(MessageId m) {
    switch (m) {
      case kMsgInitDialog: return "init";
      case kMsgCommand: return "command";
      case kMsgTimer: return "timer";
      case kMsgHotKey: return "hotkey";
      case kMsgMouseMove: return "mousemove";
      case kMsgDeviceChange: return "device";
      default: return std::to_string(m);
    }
  }

  WindowHandle self = 0;
  std::vector<std::string> log;
  // Runs inside the init message, so it can install timers or end the dialog before runModal goes
  // on.
  std::function<void()> onInit;

 private:
  SimPlatform& sim_;
};

// sim is declared before window, so it is built first; the Recorder keeps a reference to it.
class SimWindowSystemTest : public ::testing::Test {
 protected:
  SimPlatform sim;
  Recorder window{sim};
};

using Message = SimWindowSystem::Message;

// The timer is set at time 0, so it is due at 100, 200 and 300. At 200 the scheduled command and
// the timer are both due, and the command is logged first. Command 99 at 350 ends the dialog, and
// runModal returns 5.
TEST_F(SimWindowSystemTest, TimersFireOnTheVirtualClockAndPostedEventsGoFirst) {
  window.onInit = [&] { sim.windows.setTimer(window.self, 1, 100); };
  sim.windows.at(200, Message{0, kMsgCommand, 42, 0, std::nullopt});
  sim.windows.at(350, Message{0, kMsgCommand, 99, 0, std::nullopt});

  EXPECT_EQ(sim.windows.runModal(kDialog, 0, window), 5);
  EXPECT_THAT(window.log, ElementsAre("0:init:0", "100:timer:1", "200:command:42", "200:timer:1",
                                      "300:timer:1", "350:command:99"));
  EXPECT_TRUE(sim.clock.sleeps().empty()) << "waiting for events is not a sleep of the program";
}

// The call at 50 sleeps 1000 ms, so the clock reads 1050 and the timers due at 100 to 1000 are
// missed. The timer fires once at 1050 and then 100 ms later, at 1150. runFor takes the difference
// so the clock reaches 1200 whatever time runModal left it at.
TEST_F(SimWindowSystemTest, ATimerMissedDuringABusyHandlerFiresOnceAndRestartsItsPeriod) {
  window.onInit = [&] { sim.windows.setTimer(window.self, 1, 100); };
  sim.windows.at(50, SimWindowSystem::Call{[&] { sim.clock.sleepMs(1000); }});
  EXPECT_EQ(sim.windows.runModal(kDialog, 0, window), SimWindowSystem::kEventsExhausted);
  sim.windows.runFor(1200 - sim.clock.monotonicMs());
  EXPECT_THAT(window.log, ElementsAre("0:init:0", "1050:timer:1", "1150:timer:1"));
}

// A period of 0 is raised to 10, so 25 ms of running gives ticks at 10 and 20.
TEST_F(SimWindowSystemTest, APeriodBelowThePlatformsMinimumRunsAtTheMinimum) {
  window.onInit = [&] { sim.windows.setTimer(window.self, 1, 0); };
  sim.windows.runModal(kDialog, 0, window);
  sim.windows.runFor(25);
  EXPECT_THAT(window.log, ElementsAre("0:init:0", "10:timer:1", "20:timer:1"));
  EXPECT_EQ(sim.windows.timerPeriod(window.self, 1), 10u);
}

// Hiding the window during init does not keep a visible template hidden. A dialog ended during
// init is closed and is never shown.
TEST_F(SimWindowSystemTest, AVisibleDialogShowsAfterItsStartUpAndEndingInStartUpNeverShows) {
  window.onInit = [&] { sim.windows.showWindow(window.self, false); };
  EXPECT_EQ(sim.windows.runModal(kDialog, 0, window), SimWindowSystem::kEventsExhausted);
  EXPECT_TRUE(sim.windows.isVisible(window.self)) << "the template is visible";

  Recorder second{sim};
  second.onInit = [&] { sim.windows.endDialog(second.self, 3); };
  EXPECT_EQ(sim.windows.runModal(kDialog, 0, second), 3);
  EXPECT_FALSE(sim.windows.isOpen(second.self));
}

// A disabled button refuses the click. An accepted click is queued as command 10 and is only
// delivered by runUntilIdle. The slider, set to the range 10 to 20, clamps 25 to 20.
TEST_F(SimWindowSystemTest, ControlsKeepTheirStateAndOnlyUsableOnesCanBeClicked) {
  sim.windows.runModal(kDialog, 0, window);
  SimControl* button = sim.windows.simControl(window.self, 10);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "go");
  EXPECT_EQ(sim.windows.control(window.self, 12), nullptr);

  button->setEnabled(false);
  EXPECT_FALSE(sim.windows.click(window.self, 10));
  button->setEnabled(true);
  EXPECT_TRUE(sim.windows.click(window.self, 10));
  sim.windows.runUntilIdle();
  EXPECT_EQ(window.log.back(), "0:command:10");

  DialogControl* slider = sim.windows.control(window.self, 11);
  slider->setSliderRange(10, 20);
  slider->setSliderPosition(25);
  EXPECT_EQ(slider->sliderPosition(), 20) << "kept inside its range";
}

// Before registration the posted arrival is dropped, so the log holds only init. After registering
// with an empty filter, the arrival is delivered, and kDeviceArrival is logged as 32768.
TEST_F(SimWindowSystemTest, DeviceInterfaceEventsReachOnlyARegisteredWindow) {
  sim.windows.runModal(kDialog, 0, window);
  const DeviceChangeRecord record{DeviceChangeRecord::kTypeDeviceInterface, "\\\\?\\USB#VID_1&PID_2#x"};
  sim.windows.post(Message{0, kMsgDeviceChange, kDeviceArrival, 0, record});
  sim.windows.runUntilIdle();
  EXPECT_EQ(window.log.size(), 1u);

  sim.windows.registerDeviceNotification(window.self, {});
  sim.windows.post(Message{0, kMsgDeviceChange, kDeviceArrival, 0, record});
  sim.windows.runUntilIdle();
  EXPECT_EQ(window.log.back(), "0:device:32768");
}

// Hooks see input newest first and hand it on; the sim records what each saw.
std::vector<std::string> hookCalls;
// The hooks are plain functions, so they reach their own handles through globals in order to pass
// input on with callNextMouseHook.
HookResult firstMouseHook(int code, std::uintptr_t message, const MouseHookRecord* event);
HookResult secondMouseHook(int code, std::uintptr_t message, const MouseHookRecord* event);
HookHandle firstHandle = 0;
HookHandle secondHandle = 0;

HookResult firstMouseHook(int code, std::uintptr_t message, const MouseHookRecord* event) {
  hookCalls.push_back("first:" + std::to_string(event->x));
  return platform().windows->callNextMouseHook(firstHandle, code, message, event);
}

HookResult secondMouseHook(int code, std::uintptr_t message, const MouseHookRecord* event) {
  hookCalls.push_back("second:" + std::to_string(event->x));
  return platform().windows->callNextMouseHook(secondHandle, code, message, event);
}

// The second hook, installed last, is called first, and both see x = 30. Once it is removed, a
// second removal returns false, and only the first hook sees the next move, which makes three
// calls in all.
TEST_F(SimWindowSystemTest, InputRunsThroughTheHookChainAndMovesThePointer) {
  hookCalls.clear();
  firstHandle = sim.windows.installMouseHook(firstMouseHook);
  secondHandle = sim.windows.installMouseHook(secondMouseHook);
  sim.windows.post(SimWindowSystem::MouseInput{kMsgMouseMove, 30, 40});
  sim.windows.runUntilIdle();
  EXPECT_THAT(hookCalls, ElementsAre("second:30", "first:30"));
  int x = 0, y = 0;
  sim.windows.cursorPosition(x, y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);

  EXPECT_TRUE(sim.windows.removeHook(secondHandle));
  EXPECT_FALSE(sim.windows.removeHook(secondHandle));
  sim.windows.post(SimWindowSystem::MouseInput{kMsgMouseMove, 5, 5});
  sim.windows.runUntilIdle();
  EXPECT_EQ(hookCalls.back(), "first:5");
  EXPECT_EQ(hookCalls.size(), 3u);
}

// Alt+C is taken by id 144, so id 145 is refused for it. Of the three keys, only the Alt key-down
// matches: the key without a modifier and the key-up send nothing.
TEST_F(SimWindowSystemTest, AKeyThatMatchesARegisteredHotKeySendsIt) {
  sim.windows.runModal(kDialog, 0, window);
  ASSERT_TRUE(sim.windows.registerHotKey(window.self, 144, kModAlt, 'C'));
  EXPECT_FALSE(sim.windows.registerHotKey(window.self, 145, kModAlt, 'C')) << "taken";
  sim.windows.post(SimWindowSystem::KeyInput{kMsgSysKeyDown, 'C', 0});
  sim.windows.post(SimWindowSystem::KeyInput{kMsgSysKeyDown, 'C', kModAlt});
  sim.windows.post(SimWindowSystem::KeyInput{kMsgSysKeyUp, 'C', kModAlt});
  sim.windows.runUntilIdle();
  EXPECT_THAT(window.log, ElementsAre("0:init:0", "0:hotkey:144"));
}

// A second icon with id 138 is refused. A right-button-up on 138 sends the icon's callback message
// (kMsgUser + 1) with wParam 138, and an unknown id returns false. A menu choice of 7 is dropped
// because the menu offers only 6. Both shown menus are recorded.
TEST_F(SimWindowSystemTest, TheTrayKeepsOneIconPerIdAndAMenuChoiceArrivesAsACommand) {
  sim.windows.runModal(kDialog, 0, window);
  const TrayIcon icon{window.self, 138, TrayIcon::kFlagMessage, kMsgUser + 1, 138, "tip"};
  EXPECT_TRUE(sim.windows.addTrayIcon(icon));
  EXPECT_FALSE(sim.windows.addTrayIcon(icon));
  EXPECT_TRUE(sim.windows.clickTray(138, kMsgRButtonUp));
  EXPECT_FALSE(sim.windows.clickTray(139, kMsgRButtonUp));

  sim.windows.chooseInNextMenu(7);
  sim.windows.trackPopupMenu({{6, "six", false}}, 1, 2, window.self);
  sim.windows.chooseInNextMenu(6);
  sim.windows.trackPopupMenu({{6, "six", false}}, 1, 2, window.self);
  sim.windows.runUntilIdle();
  EXPECT_THAT(window.log, ElementsAre("0:init:0", "0:1025:138", "0:command:6"))
      << "a command the menu did not offer is not sent";
  EXPECT_EQ(sim.windows.menus().size(), 2u);
  EXPECT_TRUE(sim.windows.deleteTrayIcon(icon));
  EXPECT_FALSE(sim.windows.deleteTrayIcon(icon));
}

}  // namespace

// What the real window system does with these (see the win32 backend's tests).
const DialogTemplate kHidden{8, "hidden", "font", 9, 100, 50, false,
                             {{20, ControlKind::CheckBox, "box", 0, 0, 10, 10},
                              {21, ControlKind::PushButton, "go", 0, 0, 10, 10},
                              {22, ControlKind::Edit, "", 0, 0, 10, 10},
                              {23, ControlKind::Label, "", 0, 0, 10, 10}}};

// runModal shows the dialog although kHidden's visible flag is false.
TEST_F(SimWindowSystemTest, AModalDialogIsShownEvenWhenItsTemplateIsNot) {
  EXPECT_EQ(sim.windows.runModal(kHidden, 0, window), SimWindowSystem::kEventsExhausted);
  EXPECT_TRUE(sim.windows.isVisible(window.self));
}

// The modeless dialog is created during the modal dialog's init and starts hidden, as its template
// says. endDialog, run through a posted call, only hides it: it stays open and can be shown again.
TEST_F(SimWindowSystemTest, EndingAModelessDialogHidesItAndItCanBeShownAgain) {
  Recorder modeless{sim};
  window.onInit = [&] { sim.windows.createModeless(kHidden, window.self, modeless); };
  sim.windows.runModal(kDialog, 0, window);
  EXPECT_FALSE(sim.windows.isVisible(modeless.self));
  sim.windows.showWindow(modeless.self, true);
  sim.windows.post(SimWindowSystem::Call{[&] { sim.windows.endDialog(modeless.self, kIdCancel); }});
  sim.windows.runUntilIdle();
  EXPECT_TRUE(sim.windows.isOpen(modeless.self));
  EXPECT_FALSE(sim.windows.isVisible(modeless.self));
  sim.windows.showWindow(modeless.self, true);
  EXPECT_TRUE(sim.windows.isVisible(modeless.self));
}

// Control 20 is a plain check box, so Indeterminate is stored as Checked. The push button ignores
// setChecked.
TEST_F(SimWindowSystemTest, OnlyAThreeStateBoxIsIndeterminateAndAButtonIsNeverChecked) {
  sim.windows.runModal(kHidden, 0, window);
  DialogControl* box = sim.windows.control(window.self, 20);
  box->setCheckState(CheckState::Indeterminate);
  EXPECT_EQ(box->checkState(), CheckState::Checked);
  DialogControl* button = sim.windows.control(window.self, 21);
  button->setChecked(true);
  EXPECT_EQ(button->checkState(), CheckState::Unchecked);
}

// setText on the edit sends an EN_CHANGE command right away, without running the queue. The label
// sends nothing. Typing "34" adds exactly one more entry.
TEST_F(SimWindowSystemTest, SettingAnEditsTextTellsTheWindowAtOnce) {
  sim.windows.runModal(kHidden, 0, window);
  window.log.clear();
  sim.windows.control(window.self, 22)->setText("33");
  sim.windows.control(window.self, 23)->setText("label");
  EXPECT_THAT(window.log, ElementsAre("0:command:" + std::to_string(makeCommand(22, kEnChange))));
  EXPECT_TRUE(sim.windows.type(window.self, 22, "34"));
  EXPECT_EQ(window.log.size(), 2u) << "typing tells it once";
}
