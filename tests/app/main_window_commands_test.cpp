// The tray icon's messages, the mode buttons and menu commands, and the
// re-application of a saved mode pair.

#include "app/veldspan_resources.h"
#include "settings/advanced_setting_template.h"
#include "settings/mirror_configure_template.h"
#include "main_window_fixture.h"

using ::testing::ElementsAre;

namespace {

using TrayTest = MainWindowTest;

// Drives the main dialog through the simulated window system: tray notifications and commands are
// delivered to its window, and each test checks the sim's windows, menus, message boxes and
// displays and the session state afterwards. Two parameterised suites run every mode command, as
// button and as menu item, and several saved mode records through the same start-up. This first
// test shows that a right-click opens the menu only when the notification names IDR_MAINFRAME,
// placing it at the pointer and bringing the dialog to the foreground.
TEST_F(TrayTest, ARightClickOpensTheMenuForTheModesAndAnotherIconIsNotOurs) {
  panelsim::plug();
  saveParameters(kSavedMirror800);
  startUp();
  // Another icon id: answered with 1, and no menu opens.
  EXPECT_EQ(sim.windows.sendMessage(dlg.window(), WM_TRAY_NOTIFY, 139, kMsgRButtonUp), 1);
  EXPECT_TRUE(sim.windows.menus().empty());

  // The pointer is moved first because the menu opens where it is.
  deliver(SimWindowSystem::MouseInput{kMsgMouseMove, 1700, 1000});
  EXPECT_EQ(sim.windows.sendMessage(dlg.window(), WM_TRAY_NOTIFY, IDR_MAINFRAME, kMsgRButtonUp), 0);
  ASSERT_EQ(sim.windows.menus().size(), 1u);
  const auto& shown = sim.windows.menus()[0];
  EXPECT_EQ(shown.x, 1700);
  EXPECT_EQ(shown.y, 1000);
  EXPECT_EQ(shown.owner, dlg.window());
  EXPECT_EQ(sim.windows.foregroundWindow(), dlg.window());
  ASSERT_FALSE(shown.menu.empty());
  EXPECT_EQ(shown.menu[0], (MenuItem{ID_MENU_MIRROR_800X600, "镜像-800x600", true}));
}

TEST_F(TrayTest, ADoubleClickShowsTheWindowAndItsKeysHideIt) {
  startUp();
  // OK hides the window.
  message(kMsgCommand, kIdOk);
  EXPECT_FALSE(sim.windows.isVisible(dlg.window()));
  // Clears recorded sleeps so that only the double-click's 200 ms wait is checked.
  sim.clock.clearSleeps();
  message(WM_TRAY_NOTIFY, IDR_MAINFRAME, kMsgLButtonDblClk);
  EXPECT_TRUE(sim.windows.isVisible(dlg.window()));
  EXPECT_THAT(sim.clock.sleeps(), ElementsAre(200u));
  message(kMsgCommand, kIdCancel);
  EXPECT_FALSE(sim.windows.isVisible(dlg.window()));
  EXPECT_TRUE(sim.windows.isOpen(dlg.window())) << "hidden, not ended";
}

// GNOME without its tray extension: hidden, the window could not be found.
TEST_F(TrayTest, WithoutATrayTheWindowMinimisesAndClosingItAsksWhetherToQuit) {
  sim.windows.setTrayAvailable(false);
  startUp();
  const WindowHandle w = dlg.window();
  EXPECT_TRUE(sim.windows.isVisible(w));
  EXPECT_TRUE(sim.windows.isMinimised(w)) << "start-up puts it where the tray would";
  // Restored before OK, so the checks below show that OK minimises it again rather than hiding it.
  sim.windows.minimise(w, false);
  message(kMsgCommand, kIdOk);
  EXPECT_TRUE(sim.windows.isVisible(w));
  EXPECT_TRUE(sim.windows.isMinimised(w));
  EXPECT_TRUE(sim.ui.boxes().empty());

  sim.windows.minimise(w, false);
  // No to the question: the window is shown restored and nothing is freed.
  sim.ui.setAnswer(MessageBoxAnswer::No);
  message(kMsgCommand, kIdCancel);
  ASSERT_EQ(sim.ui.boxes().size(), 1u);
  const SimUserInterface::Box asked = sim.ui.boxes()[0];
  EXPECT_EQ(asked.text, "确定退出Kelvaro吗?");
  EXPECT_EQ(asked.caption, "警告");
  EXPECT_EQ(asked.kind, MessageBoxKind::YesNo);
  EXPECT_EQ(asked.owner, w);
  EXPECT_TRUE(sim.windows.isVisible(w)) << "no: it stays as it was";
  EXPECT_FALSE(sim.windows.isMinimised(w));
  EXPECT_FALSE(logged("Free usb buffer ..."));

  // Yes: the exit sequence runs and ends the window.
  sim.ui.setAnswer(MessageBoxAnswer::Yes);
  message(kMsgCommand, kIdCancel);
  EXPECT_TRUE(logged("------------------ Application exit now! ------------------"));
  EXPECT_FALSE(sim.windows.isOpen(w)) << "yes: the exit sequence ends the window";
}

// One mode command and what it must leave: the capture and display modes, the primary's size and,
// for an extension, the second display's size.
struct ModeCase {
  int command;
  bool button;
  int capMode;
  int dispMode;
  ScreenSize primary;
  ScreenSize mirror;  // {} detached
};

// Each mode appears as button (IDC_) and as menu item (ID_MENU_). Mirror modes give the primary
// the panel's size and leave the second display detached; extensions keep the primary at 1920 x
// 1080 and attach the second at the panel's size.
const ModeCase kModes[] = {
    {IDC_MIRROR_800X600, true, 1, 1, {800, 600}, {}},
    {IDC_MIRROR_1600X1200, true, 1, 3, {1600, 1200}, {}},
    {IDC_EXTEND_800X600, true, 2, 1, {1920, 1080}, {800, 600}},
    {IDC_EXTEND_600X800, true, 2, 2, {1920, 1080}, {600, 800}},
    {IDC_EXTEND_1600X1200, true, 2, 3, {1920, 1080}, {1600, 1200}},
    {IDC_EXTEND_1200X1600, true, 2, 4, {1920, 1080}, {1200, 1600}},
    {ID_MENU_MIRROR_800X600, false, 1, 1, {800, 600}, {}},
    {ID_MENU_MIRROR_1600X1200, false, 1, 3, {1600, 1200}, {}},
    {ID_MENU_EXTEND_800X600, false, 2, 1, {1920, 1080}, {800, 600}},
    {ID_MENU_EXTEND_600X800, false, 2, 2, {1920, 1080}, {600, 800}},
    {ID_MENU_EXTEND_1600X1200, false, 2, 3, {1920, 1080}, {1600, 1200}},
    {ID_MENU_EXTEND_1200X1600, false, 2, 4, {1920, 1080}, {1200, 1600}},
};

class ModeCommandTest : public MainWindowTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeCommandTest, ArrangesTheDesktopAndTheButtonsHideTheWindow) {
  const ModeCase& c = GetParam();
  panelsim::plug();
  startUp();
  ASSERT_TRUE(sim.windows.isVisible(dlg.window()));
  message(kMsgCommand, static_cast<WParam>(c.command));

  const SessionState& s = session();
  EXPECT_EQ(s.cap_mode, c.capMode);
  EXPECT_EQ(s.disp_mode, c.dispMode);
  EXPECT_EQ(s.transferState, kTransferRun);
  EXPECT_EQ(primary().width, c.primary.width);
  EXPECT_EQ(primary().height, c.primary.height);
  EXPECT_EQ(mirror().attached, c.mirror.width != 0);
  if (c.mirror.width) {
    EXPECT_EQ(mirror().mode.pelsWidth, static_cast<std::uint32_t>(c.mirror.width));
    EXPECT_EQ(mirror().mode.pelsHeight, static_cast<std::uint32_t>(c.mirror.height));
  }
  // Buttons hide the window; menu commands leave it visible.
  EXPECT_EQ(sim.windows.isVisible(dlg.window()), !c.button);
}

// Each case is named by its command's number.
INSTANTIATE_TEST_SUITE_P(Commands, ModeCommandTest, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::to_string(info.param.command); });

TEST_F(TrayTest, PortraitExtensionRunsTheLandscapeSwitchWholeFirst) {
  panelsim::plug();
  startUp();
  // Clears recorded display calls so only the switch's own are counted.
  sim.displays.clearCalls();
  message(kMsgCommand, ID_MENU_EXTEND_600X800);
  const auto changes = sim.displays.changes();
  ASSERT_EQ(changes.size(), 3u);
  // Portrait extension first stores the landscape 800 x 600 at 1920,0 without applying it, applies
  // the stored settings, and only then makes a third change to 600 x 800.
  EXPECT_EQ(changes[0], "changeDevice DISPLAY2 pos=1920,0 bpp=0 w=800 h=600 UPDATEREGISTRY|NORESET");
  EXPECT_EQ(changes[1], "applyStored");
  EXPECT_THAT(changes[2], ::testing::HasSubstr("w=600 h=800"));
}

TEST_F(TrayTest, AFailedSwitchKeepsTheNewDispModeAndLogsTheCommand) {
  startUp();  // no panel
  message(kMsgCommand, ID_MENU_EXTEND_1200X1600);
  // Without a panel the switch fails with 0x3005, yet disp_mode already holds the requested 4
  // while cap_mode stays kCapNone.
  EXPECT_EQ(session().disp_mode, 4);
  EXPECT_EQ(session().cap_mode, kCapNone);
  EXPECT_TRUE(logged("CVeldspanDlg::OnUserRes5:ret(0x3005):mode change:extension screen:1200x1600"));
}

TEST_F(TrayTest, SettingsAndMirrorSettingsHideTheWindow) {
  startUp();
  for (int command : {ID_MENU_SETTINGS, ID_MENU_MIRROR_CONFIG}) {
    sim.windows.showWindow(dlg.window(), true);
    // Posted rather than sent, so the command and the Call below both run inside runUntilIdle, the
    // Call after the command.
    sim.windows.post(SimWindowSystem::Message{dlg.window(), kMsgCommand, static_cast<WParam>(command), 0,
                                              std::nullopt});
    // The mirror dialog is modal: the user closes it.
    sim.windows.post(SimWindowSystem::Call{[this] {
      // Only the mirror dialog needs a click; the settings window is not modal.
      if (WindowHandle mirror = sim.windows.findWindow(IDD_MAIN_SCREEN_MIRROR)) {
        EXPECT_TRUE(sim.windows.click(mirror, kIdCancel));
      }
    }});
    sim.windows.runUntilIdle();
    EXPECT_EQ(sim.windows.findWindow(IDD_MAIN_SCREEN_MIRROR), 0u);
    EXPECT_FALSE(sim.windows.isVisible(dlg.window())) << command;
  }
}

TEST_F(TrayTest, ChoosingSettingsAgainShowsTheSameWindow) {
  startUp();
  message(kMsgCommand, ID_MENU_SETTINGS);
  const WindowHandle settings = sim.windows.findWindow(IDD_ADVANCED_SETTING);
  ASSERT_NE(settings, 0u);
  EXPECT_TRUE(sim.windows.isVisible(settings));
  ASSERT_TRUE(sim.windows.click(settings, kIdCancel));
  sim.windows.runUntilIdle();
  EXPECT_FALSE(sim.windows.isVisible(settings));

  message(kMsgCommand, ID_MENU_SETTINGS);
  // The second choice shows the same window handle instead of making a new one.
  EXPECT_EQ(sim.windows.findWindow(IDD_ADVANCED_SETTING), settings);
  EXPECT_TRUE(sim.windows.isVisible(settings));
}

// A saved parameter record and what start-up must make of it: modes, primary size, whether a fit
// was applied, and the logged result.
struct SavedPair {
  const char* why;
  const char* record;
  int capMode;
  int dispMode;
  ScreenSize primary;
  int fitApplied;
  const char* logLine;
};

// The second record differs from the first only in its last three fields and ends at 1280 x 1024
// with a fit applied; the third differs in its second and third fields, leaves the primary at 1920
// x 1080 and logs a failure.
const SavedPair kPairs[] = {
    {"mirror 1600x1200 without a fit", "1,1,3,0,15,221,182,143,114,0,170,2,0,0,0", 1, 3,
     {1600, 1200}, 0, "ChangeScreen:set screen mode/resolution success."},
    {"mirror 1600x1200 stretched at a chosen size", "1,1,3,0,15,221,182,143,114,0,170,2,1,1280,1024", 1,
     3, {1280, 1024}, 1, "ChangeScreen:set screen mode/resolution success."},
    {"a pair that names no mode", "1,2,0,0,15,221,182,143,114,0,170,2,0,0,0", 0, 0, {1920, 1080}, 0,
     "ChangeScreen:set screen mode/resolution failure."},
};

class ChangeScreenTest : public MainWindowTest, public ::testing::WithParamInterface<SavedPair> {};

TEST_P(ChangeScreenTest, ReappliesTheSavedPair) {
  const SavedPair& p = GetParam();
  panelsim::plug();
  saveParameters(p.record);
  startUp();
  const SessionState& s = session();
  EXPECT_EQ(s.cap_mode, p.capMode) << p.why;
  EXPECT_EQ(s.disp_mode, p.dispMode);
  EXPECT_EQ(primary().width, p.primary.width);
  EXPECT_EQ(primary().height, p.primary.height);
  EXPECT_EQ(s.mainScreenForceApplied, p.fitApplied);
  // Nothing is left pending after re-application, whether it succeeded or not.
  EXPECT_EQ(s.modeRestorePending, 0);
  EXPECT_TRUE(logged(p.logLine));
}

INSTANTIATE_TEST_SUITE_P(Pairs, ChangeScreenTest, ::testing::ValuesIn(kPairs),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
