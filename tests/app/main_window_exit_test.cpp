/*
 * Runs the whole program through CVeldspanApp::InitInstance with an exit request scheduled on the
 * sim window system at time 0, then checks what quitting leaves: the panel's last two commands,
 * the order of teardown calls and of log lines, the final sleeps, the session state and the
 * desktop. The exit is requested either from the tray menu or by an end-of-session message.
 * Further tests check that a primary size the user set survives the exit and that the mouse sonar
 * ends as the user's own setting.
 */
#include "app/transfer_worker.h"
#include "app/veldspan_app.h"
#include "app/veldspan_resources.h"
#include "main_window_fixture.h"
#include "settings/mouse_sonar.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

struct ExitCase {
  const char* how;
  std::function<void(SimPlatform&)> request;
};

const ExitCase kExits[] = {
    {"exit from the tray menu",
     [](SimPlatform& sim) {
       // The next menu shown picks Exit, so the right-click scheduled below quits the program.
       sim.windows.chooseInNextMenu(ID_MENU_EXIT);
       sim.windows.at(0, SimWindowSystem::Message{0, WM_TRAY_NOTIFY, IDR_MAINFRAME, kMsgRButtonUp,
                                                          std::nullopt});
     }},
    {"end of session, even one that does not end",
     [](SimPlatform& sim) { sim.windows.at(0, SimWindowSystem::Message{0, kMsgEndSession, 0, 0, std::nullopt}); }},
};

class ExitSequenceTest : public MainWindowTest, public ::testing::WithParamInterface<ExitCase> {};

// The lines the exit logs, in order.
std::vector<std::string> exitLines(const std::string& log) {
  static const char* kLines[] = {
      "Stop Hooking ...",       "Killing mouse timer ...",
      "Killing clear blur timer ...", "Unregister hotkey ...",
      "Close usb ...",          "Free usb buffer ...",
      "Restore main screen resolution ...", "Close event(never use this there after) ...",
      "Delete tray ICON ...",   "------------------ Application exit now! ------------------"};
  // Each line is paired with its first position in the log and sorted by it; a line not found gets
  // npos, sorts last and is reported as "missing".
  std::vector<std::pair<std::size_t, std::string>> found;
  for (const char* line : kLines) found.emplace_back(log.find(line), line);
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (const auto& [at, line] : found) out.push_back(at == std::string::npos ? "missing" : line);
  return out;
}

TEST_P(ExitSequenceTest, StopsThePanelThenUndoesEverythingInOrder) {
  panelsim::plug();
  saveParameters(kSavedMirror800);
  // Scheduled before the app starts, so the request runs from the app's own event loop.
  GetParam().request(sim);
  CVeldspanApp app;
  // InitInstance returns false once the exit sequence has run.
  EXPECT_FALSE(app.InitInstance()) << GetParam().how;

  // The panel: after start-up, only the close picture shown and the end of driving.
  const auto t = panelsim::transcript(0);
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[t.size() - 2].code, panel::kCodeShowImage);
  EXPECT_EQ(t[t.size() - 2].address, panel::closeImageAddr);
  EXPECT_EQ(t.back().code, panel::kCodeEndDriving);
  EXPECT_EQ(t.back().address, panel::normalAddr);

  // Teardown order: two hooks removed, timers 112 and 128 killed, hotkey 144 unregistered, tray
  // icon 138 deleted, then the dialog ended with 2.
  EXPECT_THAT(sim.windows.endings(),
              ElementsAre("removeHook", "removeHook", "killTimer 112", "killTimer 128",
                          "unregisterHotKey 144", "deleteTrayIcon 138",
                          "endDialog 2"));
  EXPECT_THAT(exitLines(log()),
              ElementsAreArray({"Stop Hooking ...", "Killing mouse timer ...",
                                "Killing clear blur timer ...", "Unregister hotkey ...",
                                "Close usb ...", "Free usb buffer ...",
                                "Restore main screen resolution ...",
                                "Close event(never use this there after) ...",
                                "Delete tray ICON ...",
                                "------------------ Application exit now! ------------------"}));
  const auto sleeps = sim.clock.sleeps();
  ASSERT_GE(sleeps.size(), 2u);
  // The exit's last two waits: 500 ms, then 2000 ms.
  EXPECT_EQ(sleeps[sleeps.size() - 2], 500u);
  EXPECT_EQ(sleeps.back(), 2000u);

  const SessionState& s = session();
  EXPECT_EQ(s.transferState, kTransferStop);
  EXPECT_EQ(s.ov_usb_client, nullptr);
  EXPECT_EQ(s.captureBuffer, nullptr);
  EXPECT_EQ(s.mouseHook, 0u);
  EXPECT_EQ(s.keyboardHook, 0u);
  EXPECT_EQ(primary().width, 1920) << "the primary's start-up size";
  EXPECT_FALSE(mirror().attached);
  EXPECT_TRUE(sim.windows.trayIcons().empty());
  // With transferState at stop, the worker's next pass returns false.
  EXPECT_FALSE(TransferPass(0)) << "the worker ends at its next pass";
}

// The user gave the primary a size of their own while the program extended the
// desktop: quitting takes the extension display away and leaves that size.
TEST_F(MainWindowTest, ExitLeavesAPrimarySizeTheProgramDidNotSet) {
  panelsim::plug();
  saveParameters(kSavedExtension800);
  // Through the desktop's settings, which store it.
  sim.windows.at(0, SimWindowSystem::Call{[this] { sim.displays.setSize(SimDisplays::kPrimaryName, 1600, 1200); }});
  kExits[0].request(sim);
  CVeldspanApp app;
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(primary().width, 1600);
  EXPECT_EQ(primary().height, 1200);
  EXPECT_FALSE(mirror().attached);
}

INSTANTIATE_TEST_SUITE_P(Ways, ExitSequenceTest, ::testing::ValuesIn(kExits),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace

namespace {

// users is the user's own ring setting or none when there is no ring; switchedTo is what the
// program switches it to during the run, or none.
struct RingCase {
  const char* name;
  std::optional<bool> users;  // none: no ring
  std::optional<bool> switchedTo;
  std::vector<std::string> endingsOfRing;
};

class RingAtExitTest : public MainWindowTest, public ::testing::WithParamInterface<RingCase> {};

INSTANTIATE_TEST_SUITE_P(
    Rings, RingAtExitTest,
    ::testing::Values(RingCase{"UsersOnSwitchedOff", true, false, {"setMouseSonar off", "setMouseSonar on"}},
                      RingCase{"UsersOffSwitchedOn", false, true, {"setMouseSonar on", "setMouseSonar off"}},
                      RingCase{"NeverSwitched", true, std::nullopt, {}},
                      RingCase{"NoRing", std::nullopt, true, {}}),
    [](const auto& info) { return info.param.name; });

// The ring is the user's setting, kept in their profile beyond this run.
TEST_P(RingAtExitTest, ExitGivesTheUserTheirOwnRingBack) {
  const RingCase& c = GetParam();
  panelsim::plug();
  saveParameters(kSavedMirror800);
  sim.windows.setMouseSonarSetting(c.users);
  if (c.switchedTo) {
    // The switch runs on the event loop before the exit request.
    sim.windows.at(0, SimWindowSystem::Call{[&] { switchMouseSonar(*c.switchedTo); }});
  }
  kExits[0].request(sim);
  CVeldspanApp app;
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(sim.windows.mouseSonar(), c.users);
  std::vector<std::string> ring;
  for (const std::string& e : sim.windows.endings()) {
    if (e.starts_with("setMouseSonar")) ring.push_back(e);
  }
  // A switched ring is set back at exit, so two sets are recorded; unswitched or absent, none is.
  EXPECT_EQ(ring, c.endingsOfRing);
}

}  // namespace
