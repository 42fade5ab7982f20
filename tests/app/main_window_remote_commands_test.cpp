// Commands that another process sends the main window (kelvaro --mode ...,
// --clear-ghost): each does what its tray item or Alt+C does, and is answered
// with what came of it.

#include "app/remote_commands.h"
#include "app/veldspan_resources.h"
#include "settings/advanced_setting_template.h"
#include "settings/mirror_configure_template.h"
#include "main_window_fixture.h"

namespace {

// Delivers commands as the platform would: a posted call sends kMsgRemoteCommand synchronously,
// carrying a pointer to the command in lParam.
class RemoteCommandTest : public MainWindowTest {
 protected:
  // Sends the command from the loop, as the platform does; returns the one answer.
  std::string send(const std::string& text) {
    answers_.clear();
    // Each answer is recorded. If afterAnswer_ is set, it is posted so the user's reaction runs
    // from the loop after the answer, not inside it.
    RemoteCommand command{text, [this](const std::string& error) {
                            answers_.push_back(error);
                            if (afterAnswer_) sim.windows.post(SimWindowSystem::Call{afterAnswer_});
                          }};
    LParam taken = 0;
    deliver(SimWindowSystem::Call{[&] {
      // The command lives on this frame; deliver runs the queue until idle before send returns, so
      // the handler sees it alive.
      taken = sim.windows.sendMessage(dlg.window(), kMsgRemoteCommand, 0, reinterpret_cast<LParam>(&command));
    }});
    // A result of 1 means the window took the command.
    EXPECT_EQ(taken, 1) << text;
    EXPECT_EQ(answers_.size(), 1u) << text << ": answered once";
    // "(no answer)" keeps a missing answer from comparing equal to the empty success answer.
    return answers_.empty() ? "(no answer)" : answers_.front();
  }

  std::vector<std::string> answers_;
  // What the user does once the command was answered.
  std::function<void()> afterAnswer_;
};

// name follows "mode"; a zero mirror width means the mirror display is expected detached.
struct RemoteModeCase {
  const char* name;
  int capMode;
  int dispMode;
  ScreenSize primary;
  ScreenSize mirror;  // {} detached
};

// Mirror modes change the primary and leave the mirror detached. Extension modes keep the primary
// at 1920x1080 and attach the mirror at the chosen size, with disp_mode 1 to 4.
const RemoteModeCase kRemoteModes[] = {
    {"mirror-800x600", 1, 1, {800, 600}, {}},
    {"mirror-1600x1200", 1, 3, {1600, 1200}, {}},
    {"extend-800x600", 2, 1, {1920, 1080}, {800, 600}},
    {"extend-600x800", 2, 2, {1920, 1080}, {600, 800}},
    {"extend-1600x1200", 2, 3, {1920, 1080}, {1600, 1200}},
    {"extend-1200x1600", 2, 4, {1920, 1080}, {1200, 1600}},
};

class RemoteModeTest : public RemoteCommandTest, public ::testing::WithParamInterface<RemoteModeCase> {};

TEST_P(RemoteModeTest, ArrangesTheDesktopAsTheTrayItemDoes) {
  const RemoteModeCase& c = GetParam();
  panelsim::plug();
  startUp();
  // OK first sends the window to the tray, so the last check sees that the command does not bring
  // it back.
  message(kMsgCommand, kIdOk);
  EXPECT_EQ(send(std::string("mode ") + c.name), "");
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
  EXPECT_FALSE(sim.windows.isVisible(dlg.window())) << "the window stays in the tray";
}

INSTANTIATE_TEST_SUITE_P(Modes, RemoteModeTest, ::testing::ValuesIn(kRemoteModes),
                         [](const auto& info) { return std::to_string(info.index); });

// The primary offers only 800x600 and 1920x1080, so mirror-1600x1200 is refused before any change.
// Unknown modes are answered with the list of mode names, and a bare "mode" or an unknown word is
// an unknown command.
TEST_F(RemoteCommandTest, AModeThatCannotBeHadIsRefusedWithWhy) {
  panelsim::plug();
  sim.displays.primary().modes = SimDisplays::modeList({{800, 600}, {1920, 1080}});
  startUp();
  sim.displays.clearCalls();
  EXPECT_EQ(send("mode mirror-1600x1200"),
            "mirror-1600x1200 is not offered: the primary display has no 1600x1200 mode");
  EXPECT_EQ(send("mode extend-1024x768"), "unknown mode extend-1024x768 (the modes: " + RemoteModeNames() + ")");
  EXPECT_EQ(send("mode"), "unknown command \"mode\"");
  EXPECT_EQ(send("reboot"), "unknown command \"reboot\"");
  EXPECT_TRUE(sim.displays.changes().empty()) << "nothing refused is tried";

  // After a failed switch the extension items are gone from the menu.
  session().cap_mode = kCapExtension;
  // Extension with disp_mode 0 stands for the state a failed switch leaves; the extension items
  // are then withheld.
  session().disp_mode = 0;
  EXPECT_EQ(send("mode extend-800x600"), "extend-800x600 is not offered in the present mode");
  EXPECT_TRUE(sim.displays.changes().empty());
}

// With no panel the switch fails; the answer carries the code, and disp_mode stays 1.
TEST_F(RemoteCommandTest, AFailedSwitchIsAnsweredWithItsCode) {
  startUp();  // no panel
  EXPECT_EQ(send("mode extend-800x600"), "the switch to extend-800x600 failed (0x3005; Veldspan.log says why)");
  EXPECT_EQ(session().disp_mode, 1) << "as the tray item leaves it";
}

// clearType 2 is the hotkey bit, per the comment on the record. With that bit, clear-ghost makes
// exactly one request and sets SEND_START as Alt+C does.
TEST_F(RemoteCommandTest, ClearGhostIsAltCWithItsSetting) {
  saveParameters("1,1,1,2,15,221,182,143,114,0,170,2,0,0,0");  // the hotkey's bit
  panelsim::plug();
  startUp();
  session().clearBlurRequest = 0;
  dlg.SEND_START = 0;
  EXPECT_EQ(send("clear-ghost"), "");
  EXPECT_EQ(session().clearBlurRequest.exchange(0), 1);
  EXPECT_EQ(dlg.SEND_START, 1) << "the key pressed for it wakes an idle panel";

  // Without the hotkey bit the command is refused with a reason and no request is made.
  session().clearType = clearBlurByTime | clearBlurByChange;
  EXPECT_EQ(send("clear-ghost"), "clearing by the hotkey (自主飞刷) is off in the settings");
  EXPECT_EQ(session().clearBlurRequest, 0);
}

TEST_F(RemoteCommandTest, ClearGhostWithoutThePanelSaysSo) {
  saveParameters("1,1,1,2,15,221,182,143,114,0,170,2,0,0,0");
  startUp();
  EXPECT_EQ(send("clear-ghost"), "the panel is not plugged in");
  EXPECT_EQ(session().clearBlurRequest, 0);
}

// settings answers and leaves its dialog shown. mirror-resolutions must answer while its dialog is
// still open; afterAnswer_ checks the dialog and then cancels it as the user would.
TEST_F(RemoteCommandTest, TheDialogsOpenAndTheMirrorDialogIsAnsweredBeforeTheUserClosesIt) {
  startUp();
  EXPECT_EQ(send("settings"), "");
  const WindowHandle settings = sim.windows.findWindow(IDD_ADVANCED_SETTING);
  ASSERT_NE(settings, 0u);
  EXPECT_TRUE(sim.windows.isVisible(settings));

  bool openAfterTheAnswer = false;
  afterAnswer_ = [&] {
    const WindowHandle mirrorDialog = sim.windows.findWindow(IDD_MAIN_SCREEN_MIRROR);
    openAfterTheAnswer = mirrorDialog != 0;
    if (mirrorDialog) {
      EXPECT_TRUE(sim.windows.click(mirrorDialog, kIdCancel));
    }
  };
  // Left open without an answer, the dialog would hold the test.
  sim.windows.at(sim.clock.monotonicMs() + 60000, SimWindowSystem::Call{[&] {
    // A fallback 60 s later cancels the dialog if afterAnswer_ never ran, so the loop can finish.
    if (const WindowHandle mirrorDialog = sim.windows.findWindow(IDD_MAIN_SCREEN_MIRROR)) {
      sim.windows.click(mirrorDialog, kIdCancel);
    }
  }});
  EXPECT_EQ(send("mirror-resolutions"), "");
  EXPECT_TRUE(openAfterTheAnswer) << "answered, then the dialog waited for the user";
  EXPECT_EQ(sim.windows.findWindow(IDD_MAIN_SCREEN_MIRROR), 0u);
}

// quit is answered only after the exit path has logged its line and closed the window.
TEST_F(RemoteCommandTest, QuitIsAnsweredOnceTheExitHasRun) {
  panelsim::plug();
  startUp();
  EXPECT_EQ(send("quit"), "");
  EXPECT_TRUE(logged("------------------ Application exit now! ------------------"));
  EXPECT_FALSE(sim.windows.isOpen(dlg.window()));
}

// A box waits for the user inside start-up and inside a command: commands
// that come meanwhile would run inside it.
TEST_F(RemoteCommandTest, NoCommandRunsInsideStartUpOrInsideAnother) {
  // Primary changes are refused, so restoring the saved mirror record fails and a box opens.
  // whileOpen then sends quit from inside each box.
  panelsim::plug();
  saveParameters(kSavedMirror800);
  sim.displays.refuseChanges(SimDisplays::kPrimaryName, kDisplayChangeFailed);
  std::vector<std::string> inside;
  sim.ui.whileOpen = [&](const SimUserInterface::Box&) {
    std::vector<std::string> answers;
    RemoteCommand quit{"quit", [&](const std::string& error) { answers.push_back(error); }};
    EXPECT_EQ(sim.windows.sendMessage(dlg.window(), kMsgRemoteCommand, 0, reinterpret_cast<LParam>(&quit)), 1);
    inside.insert(inside.end(), answers.begin(), answers.end());
  };
  startUp();
  // During start-up the quit is answered as still starting and not run.
  EXPECT_EQ(inside, std::vector<std::string>{"kelvaro is still starting"});
  EXPECT_FALSE(logged("Application exit now!"));

  inside.clear();
  // The failed switch opens a box again; a quit sent from inside it gets the busy answer.
  EXPECT_EQ(send("mode mirror-1600x1200"), "the switch to mirror-1600x1200 failed (0x3002; Veldspan.log says why)");
  EXPECT_EQ(inside, std::vector<std::string>{
                        "kelvaro is busy with an earlier command (one of its boxes may be waiting for you)"});
  EXPECT_FALSE(logged("Application exit now!"));
  sim.ui.whileOpen = nullptr;
  // With whileOpen cleared, quit is taken once the earlier command has finished.
  EXPECT_EQ(send("quit"), "") << "taken again once the command is through";
}

struct OptionsCase {
  std::vector<const char*> argv;
  bool named;
  const char* command;
  const char* error;
};

// Each case checks whether a command was named, the command text and, for errors, only the start
// of the message, because some messages end with the mode list.
TEST(RemoteCommandOptionsTest, TheCommandLineNamesOneCommand) {
  const std::string modes = RemoteModeNames();
  const OptionsCase cases[] = {
      {{"kelvaro"}, false, "", ""},
      {{"kelvaro", "--version"}, false, "", ""},
      {{"kelvaro", "--clear-ghost"}, true, "clear-ghost", ""},
      {{"kelvaro", "--mode", "mirror-1600x1200"}, true, "mode mirror-1600x1200", ""},
      {{"kelvaro", "--settings"}, true, "settings", ""},
      {{"kelvaro", "--mirror-resolutions"}, true, "mirror-resolutions", ""},
      {{"kelvaro", "--quit"}, true, "quit", ""},
      {{"kelvaro", "--mode"}, true, "", "--mode takes one of: "},
      {{"kelvaro", "--mode", "mirror-1024x768"}, true, "", "unknown mode mirror-1024x768 (the modes: "},
      {{"kelvaro", "--clear-ghost", "now"}, true, "", "--clear-ghost takes no argument"},
  };
  for (const OptionsCase& c : cases) {
    // Both outputs start as "left over", which shows the call overwrites them even when nothing is
    // named.
    std::string command = "left over";
    std::string error = "left over";
    const bool named = RemoteCommandFromOptions(static_cast<int>(c.argv.size()), c.argv.data(), command, error);
    // Each failure is labelled with the first argument, or "(none)".
    const std::string line = c.argv.size() > 1 ? c.argv[1] : "(none)";
    EXPECT_EQ(named, c.named) << line;
    EXPECT_EQ(command, c.command) << line;
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << line;
    EXPECT_EQ(error.empty(), std::string(c.error).empty()) << line;
  }
}

}  // namespace
