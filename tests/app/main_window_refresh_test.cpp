// The refresh triggers: the clear-blur timer, the foreground check, the hotkey
// and user input reported through the hooks.

#include "main_window_fixture.h"

namespace {

// Starts without a panel from a record whose clearType and interval vary, then drops any request
// start-up made, so each test sees only its own triggers.
class RefreshTriggerTest : public MainWindowTest {
 protected:
  // No panel: nothing after the timers start takes time, so the timers run
  // from the end of start-up.
  void startWith(int clearType, int interval = 15) {
    // Fields are remember 1, cap_mode 1, disp_mode 1, then clearType and the interval in seconds;
    // the rest match the saved constants.
    saveParameters("1,1,1," + std::to_string(clearType) + "," + std::to_string(interval) +
                   ",221,182,143,114,0,170,2,0,0,0");
    startUp();
    session().clearBlurRequest = 0;
  }

  // Whether a clear-blur request was made, clearing it.
  static bool requested() { return session().clearBlurRequest.exchange(0) == 1; }
};

// Start-up arms the timer at 15000 ms even though 40 is saved, with intervalChanged set. The first
// tick still asks, then re-arms at 40 s = 40000 ms and clears the flag.
TEST_F(RefreshTriggerTest, ANewIntervalTakesEffectAtTheNextTickOfTheOldPeriod) {
  startWith(clearBlurByTime, 40);
  EXPECT_EQ(sim.windows.timerPeriod(dlg.window(), TIMER_CLEAR_BLUR), 15000u);
  // Running 14999 ms and then 1 ms pins the tick to exactly 15000 ms after start-up.
  sim.windows.runFor(14999);
  EXPECT_FALSE(requested());
  sim.windows.runFor(1);
  EXPECT_TRUE(requested()) << "the old period's tick still asks";
  EXPECT_EQ(sim.windows.timerPeriod(dlg.window(), TIMER_CLEAR_BLUR), 40000u);
  EXPECT_EQ(session().intervalChanged, 0);
  sim.windows.runFor(39999);
  EXPECT_FALSE(requested());
  sim.windows.runFor(1);
  EXPECT_TRUE(requested());
}

// clearType lacks clearBlurByTime, so the 15000 ms tick passes without a request.
TEST_F(RefreshTriggerTest, TheClearBlurTimerAsksOnlyWithItsBit) {
  startWith(clearBlurByHotKey | clearBlurByChange);
  sim.windows.runFor(15000);
  EXPECT_FALSE(requested());
}

// The foreground is set before start-up; the first mouse-timer tick sees it as new and its request
// is thrown away.
TEST_F(RefreshTriggerTest, SwitchingToAnotherWindowGivesOneRequest) {
  sim.windows.setForegroundWindow(0x501);
  startWith(clearBlurByChange);
  sim.windows.runFor(100);
  requested();  // the first tick sees a window it has not seen before
  sim.windows.runFor(500);
  EXPECT_FALSE(requested()) << "staying in the same window";

  // Several ticks pass after the switch but only one request follows, because the new window is
  // recorded as the last one seen.
  sim.windows.post(SimWindowSystem::Foreground{0x502});
  sim.windows.runFor(500);
  EXPECT_TRUE(requested());
  EXPECT_FALSE(requested()) << "one request, not one per tick";

  // A zero foreground is skipped, so lastForegroundWindow keeps 0x502.
  sim.windows.post(SimWindowSystem::Foreground{0});
  sim.windows.runFor(100);
  EXPECT_FALSE(requested()) << "no foreground window changes nothing";
  EXPECT_EQ(session().lastForegroundWindow, 0x502u);
}

TEST_F(RefreshTriggerTest, WithoutItsBitAWindowSwitchAsksNothing) {
  startWith(clearBlurByTime);
  sim.windows.post(SimWindowSystem::Foreground{0x502});
  sim.windows.runFor(500);
  EXPECT_FALSE(requested());
}

struct HotKeyCase {
  const char* why;
  int clearType;
  bool requests;
};

class HotKeyTest : public RefreshTriggerTest, public ::testing::WithParamInterface<HotKeyCase> {};

// Alt+C arrives as a system key-down with the Alt modifier. The hotkey is registered whatever
// clearType holds; only the request depends on clearBlurByHotKey.
TEST_P(HotKeyTest, AltCAsksForAClearBlurOnlyWithItsBit) {
  startWith(GetParam().clearType);
  EXPECT_TRUE(sim.windows.hotKeyRegistered(dlg.window(), HOTKEY_CLEAR_BLUR)) << "always registered";
  deliver(SimWindowSystem::KeyInput{kMsgSysKeyDown, 'C', kModAlt});
  EXPECT_EQ(requested(), GetParam().requests) << GetParam().why;
}

INSTANTIATE_TEST_SUITE_P(Bits, HotKeyTest,
                         ::testing::Values(HotKeyCase{"no bit", clearBlurByTime, false},
                                           HotKeyCase{"hotkey bit", clearBlurByHotKey, true}));

struct InputCase {
  const char* why;
  SimWindowSystem::Event input;
  bool activity;
};

// The wheel case puts 120 in the upper 16 bits of its value. A move, a vertical wheel turn, a key
// down and a key up count as activity; a click without movement and a horizontal wheel do not.
const InputCase kInputs[] = {
    {"a mouse movement", SimWindowSystem::MouseInput{kMsgMouseMove, 10, 10}, true},
    {"a wheel turn", SimWindowSystem::MouseInput{kMsgMouseWheel, 0, 0, 120u << 16}, true},
    {"a key press", SimWindowSystem::KeyInput{kMsgKeyDown, 'A', 0}, true},
    {"a key release", SimWindowSystem::KeyInput{kMsgKeyUp, 'A', 0}, true},
    {"a click without movement", SimWindowSystem::MouseInput{kMsgLButtonDown, 0, 0}, false},
    {"a horizontal wheel", SimWindowSystem::MouseInput{kMsgMouseHWheel, 0, 0}, false},
};

class InputActivityTest : public RefreshTriggerTest, public ::testing::WithParamInterface<InputCase> {};

// Hooked input only marks activity at the next mouse-timer tick; that tick sets activityFlag and
// resets idleCounter.
TEST_P(InputActivityTest, InputAnywhereIsActivityAtTheNextMouseTimerTick) {
  startWith(0);
  sim.windows.runFor(100);  // start-up's own SEND_START is spent
  SessionState& s = session();
  s.activityFlag = 0;
  // 37 is set beforehand so the reset to 0 can be told apart from an untouched counter.
  s.idleCounter = 37;
  sim.windows.post(GetParam().input);
  sim.windows.runUntilIdle();
  EXPECT_EQ(s.activityFlag, 0) << "not before the tick";
  sim.windows.runFor(100);
  EXPECT_EQ(s.activityFlag == 1, GetParam().activity) << GetParam().why;
  EXPECT_EQ(s.idleCounter, GetParam().activity ? 0 : 37);
}

INSTANTIATE_TEST_SUITE_P(Inputs, InputActivityTest, ::testing::ValuesIn(kInputs),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// With hooks refused, the failure is logged and only input aimed at the dialog's own window counts
// as activity.
TEST_F(RefreshTriggerTest, WithoutHooksOnlyInputOverTheWindowCounts) {
  sim.windows.refuseHooks(true);
  startWith(0);
  EXPECT_TRUE(logged("installhook:install mouse/keyboard failure."));
  sim.windows.runFor(100);
  session().activityFlag = 0;
  deliver(SimWindowSystem::MouseInput{kMsgMouseMove, 10, 10});
  sim.windows.runFor(100);
  EXPECT_EQ(session().activityFlag, 0);
  deliver(SimWindowSystem::MouseInput{kMsgMouseMove, 10, 10, 0, dlg.window()});
  sim.windows.runFor(100);
  EXPECT_EQ(session().activityFlag, 1) << "the window is shown after start-up";
}

}  // namespace
