/*
 * Checks how the main window reacts to the panel arriving and leaving, to suspend and resume, and
 * to device-change messages about other devices. Each test may write a saved parameter record and
 * plug the emulated panel, then runs start-up and delivers device or power messages. It then
 * checks the session state, the display changes, the panel's command transcript and the recorded
 * sleeps. Plugging before startUp lets start-up open the panel; plugging after it leaves the panel
 * to the arrival handler. Clearing sleeps and display calls just before an event limits the checks
 * to what that event did.
 */
#include <cstring>

#include "app/transfer_worker.h"
#include "main_window_fixture.h"

using ::testing::ElementsAre;

namespace {

// Adds a way to put one real frame into the shadow buffer and to check whether the buffer was
// wiped.
class HotPlugTest : public MainWindowTest {
 protected:
  // One frame of the extension desktop on the panel, so that the shadow holds it.
  void pumpOneFrame() {
    // The left half is white and the right half black, so the frame differs from an all-zero
    // shadow and the pass has something to send.
    sim.displays.paint(SimDisplays::kMirrorName, [](int x, int) { return x < 400 ? 0xFFFFFFu : 0u; });
    // 100 ms is one period of the mouse timer, as the start-up test pins it.
    sim.windows.runFor(100);  // the mouse timer turns SEND_START into activity
    // TransferPass is called directly rather than through the worker thread, so the frame is sent
    // before the next line runs.
    ASSERT_TRUE(TransferPass(dlg.window()));
    ASSERT_NE(panelsim::shownCount(0), 0);
  }

  // 1920000 equals 1600*1200, the largest mode these tests switch to.
  static bool shadowZero() {
    const std::uint8_t* shadow = session().shadowBuffer.get();
    return std::all_of(shadow, shadow + 1920000, [](std::uint8_t b) { return b == 0; });
  }
};

// The panel is plugged only after start-up, so start-up finds none and this arrival is its first
// sighting; the saved extension record is applied then. The log line shows pid and vid taken from
// the name's VID_0312 and PID_000A fields.
TEST_F(HotPlugTest, FirstPlugAfterAStartWithoutPanelAppliesTheSavedMode) {
  saveParameters(kSavedExtension800);
  startUp();
  panelsim::plug();
  sim.clock.clearSleeps();
  deviceEvent(kDeviceArrival);

  const SessionState& s = session();
  EXPECT_TRUE(logged("CVeldspanDlg::OnDeviceChange:Hot Plug ATTACH signal detected : " +
                     std::string(kPanelName) + ", pid(0x000a), vid(0x0312)"));
  EXPECT_TRUE(logged("CVeldspanDlg::OnDeviceChange:kelvaro first plug into system."));
  EXPECT_NE(s.ov_usb_client, nullptr);
  EXPECT_EQ(s.cap_mode, kCapExtension);
  EXPECT_EQ(s.disp_mode, 1);
  EXPECT_EQ(s.transferState, kTransferRun);
  EXPECT_TRUE(mirror().attached);
  EXPECT_EQ(panelsim::shownCount(0), 1) << "the start picture";
  // Only the first (2000 ms) and last (200 ms) sleeps are pinned; any sleeps between them are not
  // checked.
  EXPECT_EQ(sim.clock.sleeps().front(), 2000u);
  EXPECT_EQ(sim.clock.sleeps().back(), 200u);
}

// With no parameter file the restore fails, so the arrival shows the window for the user instead
// of applying a mode. The Cancel command hides the window first, so its return can be seen.
TEST_F(HotPlugTest, FirstPlugAfterAFailedRestoreShowsTheWindowInstead) {
  startUp();  // no parameter file
  message(kMsgCommand, kIdCancel);
  ASSERT_FALSE(sim.windows.isVisible(dlg.window()));
  panelsim::plug();
  deviceEvent(kDeviceArrival);

  EXPECT_EQ(session().restoreFailed, 1);
  EXPECT_TRUE(sim.windows.isVisible(dlg.window()));
  EXPECT_EQ(session().cap_mode, kCapNone);
  EXPECT_EQ(session().transferState, kTransferNotStarted);
  EXPECT_FALSE(mirror().attached);
}

// Plugged before start-up, so start-up itself applies the 1600x1200 extension record (disp_mode
// 3).
TEST_F(HotPlugTest, RemovalInAnExtensionModeParksAndTheNextArrivalResumes) {
  panelsim::plug();
  saveParameters(kSavedExtension1600);
  startUp();
  ASSERT_EQ(mirror().mode.pelsWidth, 1600u);
  pumpOneFrame();
  ASSERT_FALSE(shadowZero());

  // The panel is unplugged before the removal message arrives, so the handler finds no panel to
  // talk to.
  panelsim::unplug(0);
  sim.displays.clearCalls();
  sim.clock.clearSleeps();
  deviceEvent(kDeviceRemoveComplete);

  SessionState& s = session();
  EXPECT_EQ(s.ov_usb_client, nullptr);
  EXPECT_EQ(s.transferState, kTransferPause);
  EXPECT_EQ(s.cap_mode, kCapPanelAway);
  EXPECT_EQ(s.disp_mode, 0);
  // The modes in force move to the _saved fields while cap_mode becomes kCapPanelAway;
  // modeRestorePending tells the next arrival to restore them.
  EXPECT_EQ(s.cap_mode_saved, kCapExtension);
  EXPECT_EQ(s.disp_mode_saved, 3);
  EXPECT_EQ(s.modeRestorePending, 1);
  // The program never changed the primary here, so it leaves it alone.
  EXPECT_THAT(sim.displays.changes(),
              ElementsAre("changeDevice DISPLAY2 pos=0,0 bpp=0 w=0 h=0 dflags=0 freq=0 "
                          "UPDATEREGISTRY|NORESET",
                          "applyStored"));
  EXPECT_FALSE(mirror().attached);
  EXPECT_THAT(sim.clock.sleeps(), ElementsAre(200u));

  // plug returns the new device's index, so the transcript and show count below are read from it,
  // not from device 0.
  const int again = panelsim::plug();
  deviceEvent(kDeviceArrival);
  EXPECT_TRUE(logged("CVeldspanDlg::OnDeviceChange:kelvaro continue to work."));
  EXPECT_EQ(s.cap_mode, kCapExtension);
  EXPECT_EQ(s.disp_mode, 3);
  EXPECT_TRUE(mirror().attached);
  EXPECT_EQ(mirror().mode.pelsWidth, 1600u);
  EXPECT_EQ(s.modeRestorePending, 0);
  EXPECT_EQ(s.transferState, kTransferRun);
  EXPECT_EQ(dlg.SEND_START, 1);
  // A zeroed shadow means the first frame after the return is sent in full.
  EXPECT_TRUE(shadowZero()) << "the next frame goes out whole";
  EXPECT_EQ(panelsim::shownCount(again), 1) << "start picture again";
  // 9 = four bands for each of the two pictures plus one show command.
  EXPECT_EQ(panelsim::transcript(again).size(), 9u) << "four bands of each picture, the start one shown";
}

TEST_F(HotPlugTest, SuspendShowsTheClosePictureAndResumeWaitsForTheArrival) {
  panelsim::plug();
  saveParameters(kSavedMirror800);
  startUp();
  ASSERT_EQ(primary().width, 800);
  const std::size_t before = panelsim::transcript(0).size();
  sim.clock.clearSleeps();

  message(kMsgPowerBroadcast, kPowerSuspend);
  SessionState& s = session();
  const auto t = panelsim::transcript(0);
  // Suspend adds exactly one command: showing the close picture already stored at start-up, with
  // no new upload.
  ASSERT_EQ(t.size(), before + 1);
  EXPECT_EQ(t.back().code, panel::kCodeShowImage);
  EXPECT_EQ(t.back().address, panel::closeImageAddr);
  EXPECT_EQ(s.ov_usb_client, nullptr);
  EXPECT_EQ(s.transferState, kTransferPause);
  EXPECT_EQ(s.cap_mode, kCapPanelAway);
  EXPECT_EQ(s.cap_mode_saved, kCapPrimary);
  EXPECT_EQ(s.disp_mode_saved, 1);
  EXPECT_EQ(primary().width, 800) << "the primary keeps its resolution";
  EXPECT_THAT(sim.clock.sleeps(), ElementsAre(200u, 10u));

  // Resume leaves cap_mode at kCapPanelAway; only a later arrival brings the mode back.
  message(kMsgPowerBroadcast, kPowerResumeSuspend);
  EXPECT_TRUE(logged("CVeldspanDlg::OnPowerBroadcast:received message(7)."));
  EXPECT_TRUE(logged("kelvaro resume, ignore this state, let usb hotplug handle."));
  EXPECT_EQ(s.cap_mode, kCapPanelAway);

  // The removal the suspend brings keeps the modes the suspend saved.
  s.cap_mode_saved = kCapPrimary;
  // cap_mode is already kCapPanelAway here, so the removal keeps the saved mirror modes rather
  // than overwriting them. Because mirror mode had set the primary to 800, the removal sets it
  // back to 1920.
  deviceEvent(kDeviceRemoveComplete);
  EXPECT_EQ(s.cap_mode_saved, kCapPrimary);
  EXPECT_EQ(s.disp_mode_saved, 1);
  EXPECT_EQ(primary().width, 1920) << "a removal gives the primary its size back";
}

// One device-change message that must not be taken for the panel; logLine is a fragment to look
// for in the log.
struct Foreign {
  const char* why;
  std::optional<DeviceChangeRecord> record;
  WParam event;
  const char* logLine;  // nullptr: nothing logged
};

// Other vendor, other product on arrival and on removal, empty name, record type 2 instead of a
// device interface, and no record. The first three must log the parsed ids or the removal notice;
// the last three have no required line.
const Foreign kForeign[] = {
    {"another vendor",
     DeviceChangeRecord{DeviceChangeRecord::kTypeDeviceInterface, "\\\\?\\USB#VID_046D&PID_000A#1#{}"},
     kDeviceArrival, "pid(0x000a), vid(0x046d)"},
    {"another product",
     DeviceChangeRecord{DeviceChangeRecord::kTypeDeviceInterface, "\\\\?\\USB#VID_0312&PID_000B#1#{}"},
     kDeviceArrival, "pid(0x000b), vid(0x0312)"},
    {"another product removed",
     DeviceChangeRecord{DeviceChangeRecord::kTypeDeviceInterface, "\\\\?\\USB#VID_0312&PID_000B#1#{}"},
     kDeviceRemoveComplete, "REMOVE signal detected"},
    {"an empty name", DeviceChangeRecord{DeviceChangeRecord::kTypeDeviceInterface, ""}, kDeviceArrival,
     nullptr},
    {"a volume, not a device interface", DeviceChangeRecord{2, kPanelName}, kDeviceArrival,
     nullptr},
    {"no record", std::nullopt, kDeviceArrival, nullptr},
};

class ForeignDeviceTest : public MainWindowTest, public ::testing::WithParamInterface<Foreign> {};

// After a start with the panel in mirror mode, a foreign message must cause no sleep or panel
// command and must not change the mode or transfer state.
TEST_P(ForeignDeviceTest, IsOnlyLogged) {
  const Foreign& f = GetParam();
  panelsim::plug();
  saveParameters(kSavedMirror800);
  startUp();
  const std::size_t commands = panelsim::transcript(0).size();
  sim.clock.clearSleeps();
  deliver(SimWindowSystem::Message{dlg.window(), kMsgDeviceChange, f.event, 0, f.record});

  EXPECT_TRUE(sim.clock.sleeps().empty()) << f.why;
  EXPECT_EQ(panelsim::transcript(0).size(), commands);
  EXPECT_EQ(session().cap_mode, kCapPrimary);
  EXPECT_EQ(session().transferState, kTransferRun);
  if (f.logLine) {
    EXPECT_TRUE(logged(f.logLine)) << f.why;
  }
}

// Tests are named by index because the why strings hold spaces.
INSTANTIATE_TEST_SUITE_P(Devices, ForeignDeviceTest, ::testing::ValuesIn(kForeign),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
