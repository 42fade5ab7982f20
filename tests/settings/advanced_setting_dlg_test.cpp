// The settings window: the interval check, what OK applies and stores, the
// window kept between showings, the fit, autostart and the pointer-ring boxes.

#include "settings/advanced_setting_dlg.h"

#include <gmock/gmock.h>

#include <algorithm>

#include "common/session_state.h"
#include "settings/advanced_setting_template.h"
#include "settings/dialog_fixture.h"

namespace {

// Value name under the machine-wide Run key that the autostart code writes and looks up; tests
// seed and check the registry by this name.
constexpr const char* kRunValue = "Kelvaro Driver";

// Each test owns one modeless dialog and shows it with Show, so a second Show in the same test
// reaches the same window. The session interval starts at 30, which lies inside 15–600 and differs
// from every accepted typed value, so a refused entry shows as 30 left unchanged.
class SettingsDialogTest : public DialogTest {
 protected:
  SettingsDialogTest() { session().interval_time = 30; }

  void show() { dlg.Show(0); }
  DialogControl& item(int id) { return control(dlg.window(), id); }
  // The loop is run until idle after each click, so every handler the click sets off has finished
  // before the test asserts anything.
  void click(int id) {
    ASSERT_TRUE(windows().click(dlg.window(), id)) << id;
    windows().runUntilIdle();
  }
  void type(const std::string& text) {
    ASSERT_TRUE(windows().type(dlg.window(), IDC_INTERVAL, text));
    windows().runUntilIdle();
  }
  // True if any sleep of exactly `ms` was asked of the sim clock during the test, whatever the
  // order or count of the other sleeps.
  bool slept(std::uint32_t ms) {
    const auto all = s.sim.clock.sleeps();
    return std::find(all.begin(), all.end(), ms) != all.end();
  }

  OVAdvancedSettingDlg dlg;
};

// The session's time and change bits are set and its hotkey bit is clear, so boxes 1 and 3 open
// checked and box 2 does not. Box 4 follows saveAllFlag 1. Box 5 opens unchecked because no Run
// value exists, and that is logged.
TEST_F(SettingsDialogTest, InitialisationShowsTheSessionsSettingsAndTheFitInWords) {
  SessionState& ss = session();
  ss.clearType = clearBlurByTime | clearBlurByChange;
  ss.saveAllFlag = 1;
  ss.mainScreenForceMode = kForceCentre;
  ss.m_ScreenWidthT = 1280;
  ss.m_ScreenHeightT = 1024;
  show();

  EXPECT_TRUE(windows().isVisible(dlg.window()));
  EXPECT_EQ(windows().caption(dlg.window()), "设置");
  EXPECT_EQ(item(IDC_INTERVAL).text(), "30");
  EXPECT_TRUE(item(IDC_CHECK1).checked());
  EXPECT_FALSE(item(IDC_CHECK2).checked());
  EXPECT_TRUE(item(IDC_CHECK3).checked());
  EXPECT_TRUE(item(IDC_CHECK4).checked());
  EXPECT_FALSE(item(IDC_CHECK5).checked());
  EXPECT_TRUE(s.logged("OVAdvancedSettingDlg::OnInitDialog: no check5 setting\n"));
  EXPECT_EQ(item(IDC_FIT_TEXT).text(), "强制图像居中模式（默认）");
  // The resolution line is built from m_ScreenWidthT and m_ScreenHeightT, so 1280 and 1024 appear
  // here.
  EXPECT_EQ(item(IDC_FIT_SIZE).text(), "分辨率 : 1280 x 1024");
  // The centre fit checks radio 2 even though the radio is never shown.
  EXPECT_TRUE(item(IDC_RADIO2).checked());
  EXPECT_FALSE(item(IDC_RADIO2).shown());
  EXPECT_EQ(item(IDC_CHECK2).text(), "  自主飞刷（按Alt+C键）");
  // The Ctrl box opens plain unchecked, not indeterminate, because automatic tracking is not
  // running.
  EXPECT_EQ(item(IDC_MOUSE_TRACK_CTRL).checkState(), CheckState::Unchecked);
}

// One typed interval and its outcome. `interval` is the typed value when accepted, and the
// fixture's 30 otherwise.
struct IntervalCase {
  const char* name;
  const char* typed;
  bool accepted;
  int interval;  // interval_time after OK
};

class IntervalTest : public SettingsDialogTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(IntervalTest, OkTakesAnIntervalWithinRangeAndStillAppliesTheRest) {
  const IntervalCase& c = GetParam();
  show();
  type(c.typed);
  // saveAllFlag starts at 0, so this click turns remembering on. The stored file's first field
  // then shows that OK saved the settings even when the interval was refused.
  click(IDC_CHECK4);  // remember the settings
  click(kIdOk);

  SessionState& ss = session();
  EXPECT_EQ(ss.interval_time, c.interval);
  // intervalChanged is raised only for an accepted interval, so a refused one leaves it 0.
  EXPECT_EQ(ss.intervalChanged, c.accepted ? 1 : 0);
  EXPECT_EQ(ss.saveAllFlag, 1) << "applied whatever the interval";
  EXPECT_EQ(s.readFile("saveParamFile").substr(0, 2), "1,") << "stored whatever the interval";
  EXPECT_FALSE(windows().isVisible(dlg.window()));
  const auto boxes = s.sim.ui.boxes();
  if (c.accepted) {
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(s.logged("OnBnClickedOk:set interval_time(" + std::to_string(c.interval) +
                         "), and changed flag\n"));
  } else {
    // A refusal shows exactly one error box, owned by the dialog window. OK still hides the dialog
    // afterwards.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, dlg.window());
    EXPECT_EQ(boxes[0].text, "间隔时间应该在15s - 600s之间!");
    EXPECT_EQ(boxes[0].caption, "错误");
    // The failure log carries intervalEditValue, the number the dialog took from the edit, so the
    // expected text is built from the session rather than from the typed string.
    EXPECT_TRUE(s.logged(" Error: OVAdvancedSettingDlg::OnBnClickedOk:set interval_time(" +
                         std::to_string(ss.intervalEditValue) + ") failed\n"));
  }
}

// 15 and 600 are the inclusive bounds. 14 and 601 lie one step outside them. An empty entry and a
// non-numeric entry are refused as well. Every refused case keeps 30. The last argument names each
// case by its `name` field.
INSTANTIATE_TEST_SUITE_P(
    Typed, IntervalTest,
    ::testing::Values(IntervalCase{"Lowest", "15", true, 15}, IntervalCase{"Highest", "600", true, 600},
                      IntervalCase{"BelowRange", "14", false, 30},
                      IntervalCase{"AboveRange", "601", false, 30}, IntervalCase{"Empty", "", false, 30},
                      IntervalCase{"NotANumber", "abc", false, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsDialogTest, CancelAppliesNothingButTheWindowKeepsTheBoxesForALaterOk) {
  show();
  click(IDC_CHECK1);
  click(IDC_CHECK2);
  EXPECT_TRUE(s.logged("OVAdvancedSettingDlg::OnBnClickedCheck1:set flag clearBlurByTime\n"));
  // Button 2 closes the window as Cancel: the window is hidden and clearType is still 0, although
  // two boxes were ticked.
  click(2);
  EXPECT_FALSE(windows().isVisible(dlg.window()));
  EXPECT_EQ(session().clearType, 0);

  const WindowHandle first = dlg.window();
  // Reshowing returns the same handle, and the boxes keep the state they had at Cancel instead of
  // being reloaded from clearType 0.
  show();
  EXPECT_EQ(dlg.window(), first) << "the same window, not initialised again";
  EXPECT_TRUE(item(IDC_CHECK1).checked());
  // Box 2 was left checked before Cancel, so this click clears it, and the clearing is logged
  // under the hotkey flag.
  click(IDC_CHECK2);
  EXPECT_TRUE(s.logged("OVAdvancedSettingDlg::OnBnClickedCheck2:clear flag clearBlurByHotKey\n"));
  click(kIdOk);
  // Only the time bit survives: box 1 is still checked from before Cancel, and box 2 is now clear.
  EXPECT_EQ(session().clearType, clearBlurByTime);
}

struct FitCase {
  const char* name;
  int applied;  // mainScreenForceApplied before OK
};
// Makes gtest print the case name in failure messages instead of the struct's raw bytes.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitTest : public SettingsDialogTest, public ::testing::WithParamInterface<FitCase> {};

// OK for another setting leaves the display as it is, in force or not.
TEST_P(FitTest, OkWithTheFitAsShownLeavesTheDisplayAlone) {
  // The centre fit is shown, with applied set to 0 or 1. disp_mode 1 and curScreenWidth 800 would
  // change if OK reapplied the fit, so their staying put shows that the display was left alone.
  SessionState& ss = session();
  ss.mainScreenForceMode = kForceCentre;
  ss.mainScreenForceApplied = GetParam().applied;
  ss.disp_mode = 1;
  ss.curScreenWidth = 800;
  show();
  click(kIdOk);
  EXPECT_EQ(ss.mainScreenForceMode, kForceCentre);
  EXPECT_EQ(ss.mainScreenForceApplied, GetParam().applied);
  EXPECT_EQ(ss.disp_mode, 1);
  EXPECT_EQ(ss.curScreenWidth, 800);
}

INSTANTIATE_TEST_SUITE_P(Fit, FitTest, ::testing::Values(FitCase{"NotInForce", 0}, FitCase{"InForce", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Opened under the centre fit, then the 1600 x 1200 extension was chosen (a
// mode switch clears the fit): the next showing and its OK keep the extension.
TEST_F(SettingsDialogTest, EachShowingShowsTheFitInForceAndOkKeepsAModeSwitchedToSince) {
  // First showing: radio 2 reflects the centre fit in force.
  SessionState& ss = session();
  ss.mainScreenForceMode = kForceCentre;
  ss.mainScreenForceApplied = 1;
  show();
  EXPECT_TRUE(item(IDC_RADIO2).checked());
  click(kIdOk);

  // Between showings the session changes as a mode switch would leave it: fit cleared to normal,
  // extension capture, disp_mode 3.
  ss.mainScreenForceMode = kForceNormal;
  ss.mainScreenForceApplied = 0;
  ss.cap_mode = kCapExtension;
  ss.disp_mode = 3;
  // Unlike the check boxes, which keep their state between showings, the fit radio and its text
  // are read from the session again, so radio 2 is now unchecked.
  show();
  EXPECT_FALSE(item(IDC_RADIO2).checked());
  EXPECT_EQ(item(IDC_FIT_TEXT).text(), "图像工作于正常模式");
  click(kIdOk);
  EXPECT_EQ(ss.cap_mode, kCapExtension);
  EXPECT_EQ(ss.disp_mode, 3);
  EXPECT_EQ(ss.mainScreenForceMode, kForceNormal);
}

// The radios are hidden, but a fit chosen in them is put into force.
TEST_F(SettingsDialogTest, AFitChosenDifferentlyIsPutIntoForce) {
  SessionState& ss = session();
  ss.cap_mode = kCapExtension;
  ss.disp_mode = 1;
  show();
  // The radio is hidden, so it is checked directly rather than clicked.
  item(IDC_RADIO1).setChecked(true);
  click(kIdOk);
  // Choosing stretch puts it into force (applied 1), moves capture from extension to primary and
  // sets disp_mode 3.
  EXPECT_EQ(ss.mainScreenForceMode, kForceStretch);
  EXPECT_EQ(ss.mainScreenForceApplied, 1);
  EXPECT_EQ(ss.cap_mode, kCapPrimary);
  EXPECT_EQ(ss.disp_mode, 3);
}

// The value is already present, so box 5 opens checked. OK with the box left checked writes
// nothing, keeps the old path and logs a warning.
TEST_F(SettingsDialogTest, AutostartAlreadyPresentIsNotWrittenAgain) {
  s.sim.registry.setValue(RegistryRoot::LocalMachine, SimRegistry::kRunKey, kRunValue,
                          {RegistryType::String, "\"C:\\old\\kelvaro.exe\""});
  show();
  EXPECT_TRUE(item(IDC_CHECK5).checked());
  click(kIdOk);
  const auto calls = s.sim.registry.calls();
  // The registry's call log holds no string write under the Run value name.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "setString Kelvaro Driver"), 0);
  EXPECT_EQ(s.sim.registry.value(RegistryRoot::LocalMachine, SimRegistry::kRunKey, kRunValue)->data,
            "\"C:\\old\\kelvaro.exe\"");
  EXPECT_TRUE(s.logged(" Warnning: OVAdvancedSettingDlg::OnBnClickedOk:already detect register auto load flag.\n"));
}

// First showing: box 5 opens unchecked, the click checks it, and OK writes the value. Second
// showing: the value is detected so the box opens checked, the click unchecks it, and OK deletes
// the value.
TEST_F(SettingsDialogTest, AutostartFollowsTheBox) {
  show();
  click(IDC_CHECK5);
  click(kIdOk);
  EXPECT_TRUE(s.sim.registry.value(RegistryRoot::LocalMachine, SimRegistry::kRunKey, kRunValue));
  EXPECT_TRUE(s.logged(" Info: OVAdvancedSettingDlg::OnBnClickedOk:register auto load flag.\n"));

  show();
  click(IDC_CHECK5);
  click(kIdOk);
  EXPECT_FALSE(s.sim.registry.value(RegistryRoot::LocalMachine, SimRegistry::kRunKey, kRunValue));
  EXPECT_TRUE(s.logged(" Info: OVAdvancedSettingDlg::OnBnClickedOk:detect register auto load flag.\n"));
}

// Without automatic tracking the Ctrl box cycles from unchecked to checked and back, skipping
// indeterminate. The ring is switched on with checked and off with unchecked.
TEST_F(SettingsDialogTest, TheCtrlBoxCyclesItsThreeStatesAndSwitchesTheRing) {
  show();
  click(IDC_MOUSE_TRACK_CTRL);
  EXPECT_EQ(item(IDC_MOUSE_TRACK_CTRL).checkState(), CheckState::Checked);
  EXPECT_EQ(windows().mouseSonar(), true);
  click(IDC_MOUSE_TRACK_CTRL);
  EXPECT_EQ(item(IDC_MOUSE_TRACK_CTRL).checkState(), CheckState::Unchecked)
      << "indeterminate only while the automatic tracking runs";
  EXPECT_EQ(windows().mouseSonar(), false);
}

// Turning automatic tracking on makes the Ctrl box indeterminate, turns the ring on, starts one
// thread, stores its handle and asks for a 2000 ms sleep.
TEST_F(SettingsDialogTest, AutomaticTrackingHoldsTheCtrlBoxAndRestartsItsThreadCleanly) {
  show();
  click(IDC_MOUSE_TRACK_AUTO);
  EXPECT_EQ(item(IDC_MOUSE_TRACK_CTRL).checkState(), CheckState::Indeterminate);
  EXPECT_EQ(windows().mouseSonar(), true);
  EXPECT_EQ(s.sim.threads.started(), 1u);
  EXPECT_NE(session().mouseTrackThread, 0u);
  EXPECT_TRUE(slept(2000));

  // While automatic tracking runs, a click on the Ctrl box changes neither its state nor the ring.
  click(IDC_MOUSE_TRACK_CTRL);
  EXPECT_EQ(item(IDC_MOUSE_TRACK_CTRL).checkState(), CheckState::Indeterminate);
  EXPECT_EQ(windows().mouseSonar(), true);

  click(IDC_MOUSE_TRACK_AUTO);
  EXPECT_EQ(item(IDC_MOUSE_TRACK_CTRL).checkState(), CheckState::Checked);
  EXPECT_FALSE(item(IDC_MOUSE_TRACK_AUTO).checked());
  EXPECT_EQ(windows().mouseSonar(), true) << "the ring stays, now under Ctrl alone";
  // Unchecking automatic tracking joins thread 1 and clears the stored handle.
  EXPECT_THAT(s.sim.threads.joined(), ::testing::ElementsAre(1u));
  EXPECT_EQ(session().mouseTrackThread, 0u);

  // Cancel, then show again: the Ctrl state set above carries over.
  click(2);
  show();
  EXPECT_EQ(item(IDC_MOUSE_TRACK_CTRL).checkState(), CheckState::Checked) << "kept between showings";
  click(IDC_MOUSE_TRACK_AUTO);
  EXPECT_EQ(s.sim.threads.started(), 2u);
  // The join list is unchanged: thread 1 was joined before thread 2 started, and thread 2 is still
  // running.
  EXPECT_THAT(s.sim.threads.joined(), ::testing::ElementsAre(1u)) << "the first ended before the second";
}

}  // namespace

namespace {

// X11 has no ring: the tracker's Ctrl taps would reach other programs as the
// user's own key presses, a double Ctrl for every two fast moves.
TEST_F(SettingsDialogTest, WithoutARingAutomaticTrackingPressesNothing) {
  // A null setting makes the system report no ring. The tracking box then starts no thread, stores
  // no handle, skips the 2000 ms sleep and logs why.
  windows().setMouseSonarSetting(std::nullopt);
  show();
  click(IDC_MOUSE_TRACK_AUTO);
  EXPECT_EQ(s.sim.threads.started(), 0u);
  EXPECT_EQ(session().mouseTrackThread, 0u);
  EXPECT_FALSE(slept(2000)) << "nothing to wait for";
  EXPECT_TRUE(s.logged(" Info: OVAdvancedSettingDlg::OnBnClickedMouseTrackAuto:no pointer-location ring "
                       "on this system, the pointer is not tracked.\n"));
  // The second click unchecks automatic tracking. The Ctrl box ends checked, and no ring switch is
  // recorded.
  click(IDC_MOUSE_TRACK_AUTO);
  EXPECT_EQ(item(IDC_MOUSE_TRACK_CTRL).checkState(), CheckState::Checked);
  EXPECT_TRUE(windows().endings().empty()) << "no ring was switched";
}

}  // namespace
