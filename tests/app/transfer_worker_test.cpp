#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

#include "app/bootup_image.h"
#include "app/transfer_worker.h"
#include "common/activity_report.h"
#include "common/session_state.h"
#include "common/transfer_gate.h"
#include "device/buffers.h"
#include "device/device_link.h"
#include "log/log.h"
#include "panelsim.h"
#include "support/session_fixture.h"
#include "support/usb_library_answers.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

constexpr WindowHandle kOwner = 0x102;

class TransferWorkerTest : public PanelTest {
 protected:
  TransferWorkerTest() { session().transferState = kTransferRun; }

  // Update and upload codes since the last call (status queries left out).
  std::vector<int> codes() {
    const auto t = panelsim::transcript(0);
    std::vector<int> out;
    for (std::size_t i = seen_; i < t.size(); ++i) {
      if (t[i].opcode == panel::kOpWrite) out.push_back(t[i].code);
    }
    seen_ = t.size();
    return out;
  }

  void pass() { ASSERT_TRUE(TransferPass(kOwner)); }

  // An active panel showing the primary screen at 800 x 600.
  void mirror800x600() {
    SessionState& s = session();
    sim.displays.setSize(SimDisplays::kPrimaryName, 800, 600);
    sim.displays.paint(SimDisplays::kPrimaryName, [](int x, int) { return x < 400 ? 0xFFFFFFu : 0u; });
    s.disp_mode = 1;
    s.cap_mode = kCapPrimary;
    s.idleState = 0;
  }


 private:
  std::size_t seen_ = 0;
};

TEST_F(TransferWorkerTest, FirstPassLetsTheIdlePanelRest) {
  pass();
  EXPECT_THAT(codes(), ElementsAre(132));
  EXPECT_EQ(session().idleCounter, 1);
  EXPECT_THAT(sim.clock.sleeps(), ElementsAre(100u));
}

// An idle panel gets a status query and the stop command ten times a second,
// not as fast as the link goes.
TEST_F(TransferWorkerTest, IdlePassesComeTenASecond) {
  const std::uint64_t start = sim.clock.monotonicMs();
  int passes = 0;
  while (sim.clock.monotonicMs() - start < 1000) {
    pass();
    ++passes;
  }
  EXPECT_EQ(passes, 10);
  EXPECT_EQ(codes(), std::vector<int>(10, 132));
}

// A report ends the rest after an idle pass the moment it arrives, and the
// pass after it is active.
TEST_F(TransferWorkerTest, ActivityEndsTheIdleRestAtOnce) {
  struct Case {
    const char* name;
    int reportAtMs;  // into the pass; -1: none
    std::uint32_t restMs;
  };
  const Case cases[] = {
      {"no report: the whole rest", -1, 100},
      {"a report during the pass: no rest", 0, 0},
      {"a report 30 ms into the rest", 30, 30},
  };
  SessionState& s = session();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mirror800x600();
    s.idleState = 1;
    s.idleCounter = 100;
    if (c.reportAtMs >= 0) sim.clock.schedule(sim.clock.monotonicMs() + c.reportAtMs, ReportActivity);
    codes();
    sim.clock.clearSleeps();
    pass();
    EXPECT_THAT(codes(), ElementsAre(132));
    EXPECT_THAT(sim.clock.sleeps(), ElementsAre(c.restMs));
    pass();
    EXPECT_EQ(s.idleState, c.reportAtMs >= 0 ? 0 : 1) << "the pass after the rest";
  }
}

TEST_F(TransferWorkerTest, HundredQuietPassesMakeThePanelIdleUntilActivity) {
  SessionState& s = session();
  s.disp_mode = 1;
  s.grayMode = kGrayA16;  // an unchanged 4-bit frame sends nothing at all
  s.idleState = 0;
  pass();
  codes();
  for (int i = 2; i < 100; ++i) pass();
  EXPECT_TRUE(codes().empty());
  EXPECT_EQ(s.idleState, 0);
  pass();
  EXPECT_EQ(s.idleCounter, 100);
  EXPECT_EQ(s.idleState, 1);
  EXPECT_THAT(codes(), ElementsAre(132));
  pass();
  EXPECT_THAT(codes(), ElementsAre(132));

  s.activityFlag = 1;
  s.idleCounter = 0;
  std::memset(s.captureToWrite(), 0xFF, 800 * 600 * 3);
  pass();
  EXPECT_THAT(codes(), ElementsAre(3, 3, 3, 3, 71));
  EXPECT_EQ(s.idleState, 0);
  EXPECT_EQ(s.activityFlag, 0);
}

// The screen port hears that the worker rests from the first idle pass on,
// so that a source of pictures can stop, and is captured again on waking.
TEST_F(TransferWorkerTest, TheScreenIsToldWhenTheWorkerRests) {
  SessionState& s = session();
  mirror800x600();
  const auto rests = [this] {
    const auto& calls = sim.screen.calls();
    return std::count(calls.begin(), calls.end(), "rest");
  };
  for (int i = 1; i < 100; ++i) pass();
  EXPECT_EQ(rests(), 0) << "an active pass does not rest";
  pass();
  ASSERT_EQ(s.idleState, 1);
  EXPECT_EQ(rests(), 1);
  EXPECT_EQ(sim.screen.calls().back(), "rest") << "nothing captured after it";
  ReportActivity();
  pass();
  EXPECT_EQ(rests(), 1);
  EXPECT_EQ(sim.screen.calls().back(), "release") << "a capture on waking";
}

// The reporter sets the flag, then resets the counter; a pass that read the
// old counter in between must not clear the report unseen and stay idle.
TEST_F(TransferWorkerTest, AReportBeforeItsCounterResetStillWakesThePanel) {
  mirror800x600();
  SessionState& s = session();
  s.idleState = 1;
  s.idleCounter = 100;
  s.activityFlag = 1;
  pass();
  EXPECT_THAT(codes(), ElementsAre(12, 1, 1, 1, 1, 101));
  EXPECT_EQ(s.idleState, 0);
  EXPECT_EQ(s.activityFlag, 0);
}

TEST_F(TransferWorkerTest, FullRefreshGoesOutBeforeTheFirstCaptureOnly) {
  mirror800x600();
  pass();
  EXPECT_THAT(codes(), ElementsAre(12, 1, 1, 1, 1, 101));
  EXPECT_EQ(session().normalAddrRefresh, 0);
  session().disp_mode = 3;
  sim.displays.setSize(SimDisplays::kPrimaryName, 1600, 1200);
  pass();
  EXPECT_THAT(codes(), ::testing::Not(::testing::Contains(12)));
}

TEST_F(TransferWorkerTest, FailedFullRefreshIsTriedAgain) {
  mirror800x600();
  panelsim::addFault({panelsim::Stage::Zlp, 12, 1, panelsim::Fault::Stall});
  pass();
  const char* code = kStalledPacketSeen ? "0x2000" : "0x2001";
  EXPECT_THAT(log(), HasSubstr(std::string("Error: CVeldspanDlg::CaptureScreenImage:ret(") + code +
                               "):update NormalAddr buffer failed\n"));
  // The link waits for the status wrapper of the command the panel dropped, and once more before the next.
  if (!kStalledPacketSeen) {
    expectViolations({"code 0 at 0x0: read with no command in flight", "code 0 at 0x0: read with no command in flight"});
  }
  EXPECT_EQ(session().normalAddrRefresh, 1);
  codes();
  pass();
  EXPECT_THAT(codes(), ElementsAre(12, 1, 1, 1, 1, 101));
}

TEST_F(TransferWorkerTest, OneClearBlurRequestGivesOneBlackFrame) {
  mirror800x600();
  pass();
  codes();
  SessionState& s = session();
  s.clearBlurRequest = 1;
  pass();
  // Black frame (every band differs), then the screen again.
  EXPECT_THAT(codes(), ElementsAre(1, 1, 1, 1, 101, 1, 1, 1, 1, 101));
  EXPECT_EQ(s.clearBlurRequest, 0);
  pass();
  EXPECT_THAT(codes(), ElementsAre(132));
}

TEST_F(TransferWorkerTest, ClearBlurWaitsWhileThePanelIsIdle) {
  mirror800x600();
  SessionState& s = session();
  s.idleState = 1;
  s.idleCounter = 100;
  s.clearBlurRequest = 1;
  pass();
  EXPECT_THAT(codes(), ElementsAre(132));
  EXPECT_EQ(s.clearBlurRequest, 1);
}

TEST_F(TransferWorkerTest, UnknownModeFailsEveryPassWithAWarning) {
  SessionState& s = session();
  s.idleState = 0;
  pass();
  EXPECT_THAT(log(), HasSubstr("Error: CVeldspanDlg::CaptureScreenImage:Unknow screen mode disp_mode(0).\n"));
  EXPECT_THAT(log(), HasSubstr("Error: GetPict:cannot capture screen image\n"));
  const auto boxes = sim.ui.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "不能捕获屏幕图像!");
  EXPECT_EQ(boxes[0].caption, "警告");
  EXPECT_THAT(sim.clock.sleeps(), ElementsAre(5000u));
}

TEST_F(TransferWorkerTest, TimedBoxIsUsedWhenBound) {
  session().messageBoxTimeout = &sim.timedBox;
  session().idleState = 0;
  pass();
  EXPECT_TRUE(sim.ui.boxes().empty());
  EXPECT_THAT(sim.clock.sleeps(), ElementsAre(5000u));
}

TEST_F(TransferWorkerTest, MissingPanelIsLoggedAndWaitedOut) {
  OV_CloseDevice();
  pass();
  EXPECT_THAT(log(), HasSubstr("Error: GetPict:ret(0x2002):cannot get kelvaro status.\n"));
  EXPECT_TRUE(sim.ui.boxes().empty());
  EXPECT_THAT(sim.clock.sleeps(), ElementsAre(5000u));
}

TEST_F(TransferWorkerTest, FailedStopCommandWarns) {
  panelsim::addFault({panelsim::Stage::Csw, 132, 0, panelsim::Fault::Missing});
  pass();
  EXPECT_THAT(log(), HasSubstr("Info: OV_endeink:stop monitor voltage controller failed.\n"));
  EXPECT_THAT(log(), HasSubstr("Error: GetPict:call function endeink failed,please check your kelvaro physic connection.\n"));
  ASSERT_EQ(sim.ui.boxes().size(), 1u);
  EXPECT_EQ(sim.ui.boxes()[0].text, "不能停止Kelvaro!");
}

TEST_F(TransferWorkerTest, UploadMemberFollowsModeFitAndGrayFamily) {
  struct Case {
    const char* name;
    int dispMode, forceMode, grayMode;
    std::vector<int> codes;
    std::vector<std::uint32_t> sleeps;
  };
  // A picture of gray 150, below the black/white point: the two-level
  // conversions make it all black, which equals the zeroed shadow, while the
  // five- and sixteen-level ones do not.
  const Case cases[] = {
      {"portrait A5 takes two levels", 4, 0, kGrayA5, {132}, {100}},
      {"portrait A16", 4, 0, kGrayA16, {3, 3, 3, 3, 71}, {}},
      {"full size A5 is error diffusion", 3, 0, kGrayA5, {1, 1, 1, 1, 101}, {26, 26, 26, 26}},
      {"stretch A16", 3, 1, kGrayA16, {3, 3, 3, 3, 71}, {}},
      {"odd gray family at full size is A2", 3, 0, 7, {132}, {100}},
      {"odd gray family at 800x600 is A5", 1, 0, 7, {1, 1, 1, 1, 101}, {26, 26, 26, 26}},
  };
  SessionState& s = session();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(s.shadowBuffer.get(), 0, kFrameBufferSize);  // as allocated: no upload yet
    s.shadowUpload = 0;
    std::memset(s.captureToWrite(), 150, kCaptureBufferSize);
    s.disp_mode = c.dispMode;
    s.mainScreenForceMode = c.forceMode;
    s.grayMode = c.grayMode;
    s.curScreenWidth = 1600;
    s.curScreenHeight = 1200;
    codes();
    sim.clock.clearSleeps();
    EXPECT_EQ(SendScreenImage(), kOk);
    EXPECT_EQ(codes(), c.codes);
    EXPECT_EQ(sim.clock.sleeps(), c.sleeps);
  }
}

// Start-up goes on when the buffers could not be allocated; nothing may then
// write through them.
TEST_F(TransferWorkerTest, WithoutBuffersPassesFailInsteadOfCrashing) {
  mirror800x600();
  session().clearBlurRequest = 1;
  OV_FreeBuffers();
  pass();
  EXPECT_THAT(log(), HasSubstr("Error: GetPict:ret(0x1006):cannot get kelvaro status.\n"));
  EXPECT_EQ(CaptureScreenImage(), kErrAllocation);
  EXPECT_THAT(log(), HasSubstr("Error: CVeldspanDlg::CaptureScreenImage:no session buffers.\n"));
  EXPECT_EQ(SendScreenImage(), kErrAllocation);
  EXPECT_EQ(ClearBlurScreen(kOwner), kOk);
  EXPECT_EQ(SendBootupImage(kStartImage), kErrAllocation);
}

TEST_F(TransferWorkerTest, PausedWorkerPollsAndStoppedWorkerEnds) {
  SessionState& s = session();
  for (int state : {kTransferPause, kTransferNotStarted}) {
    s.transferState = state;
    sim.clock.clearSleeps();
    pass();
    EXPECT_THAT(sim.clock.sleeps(), ElementsAre(1000u));
  }
  EXPECT_TRUE(codes().empty());
  s.transferState = kTransferStop;
  EXPECT_EQ(GetPict(kOwner), 1);
}

// A running worker paused and resumed many times: no pass runs while it is held.
TEST_F(TransferWorkerTest, PauseHandshakeHoldsARunningWorker) {
  SessionState& s = session();
  s.disp_mode = 1;
  s.idleState = 0;
  std::thread worker([] { GetPict(kOwner); });
  for (int i = 0; i < 50; ++i) {
    transferGate().hold(kTransferPause, 20);
    const std::size_t held = panelsim::commandCount(0);
    std::this_thread::yield();
    EXPECT_EQ(panelsim::commandCount(0), held);
    transferGate().release();
    // Let it run at least one pass before holding it again.
    while (panelsim::commandCount(0) == held) std::this_thread::yield();
  }
  transferGate().hold(kTransferStop, 500);
  worker.join();
}

struct BoxCase {
  const char* name;
  std::function<void(SimPlatform&)> arrange;
  const char* text;
  WindowHandle owner;
};
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class WorkerBoxTest : public TransferWorkerTest, public ::testing::WithParamInterface<BoxCase> {};

// The worker's boxes block only the worker: while one is open, a pause returns
// (the window thread goes on with its timers, hooks and device messages).
TEST_P(WorkerBoxTest, APauseReturnsWhileTheBoxIsOpen) {
  constexpr auto kBound = std::chrono::seconds(10);
  mirror800x600();
  GetParam().arrange(sim);
  std::promise<void> opened;
  std::promise<void> closed;
  std::shared_future<void> closing = closed.get_future().share();
  sim.ui.whileOpen = [&](const SimUserInterface::Box&) {
    opened.set_value();
    closing.wait();
  };
  std::thread worker([] { TransferPass(kOwner); });
  const bool open = opened.get_future().wait_for(kBound) == std::future_status::ready;
  auto held = std::async(std::launch::async, [] { transferGate().hold(kTransferPause, 20); });
  const bool returned = open && held.wait_for(kBound) == std::future_status::ready;
  closed.set_value();
  worker.join();
  held.wait();

  ASSERT_TRUE(open) << "no box was shown";
  EXPECT_TRUE(returned) << "the pause waited for the box";
  const auto boxes = sim.ui.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, GetParam().text);
  EXPECT_EQ(boxes[0].owner, GetParam().owner);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, WorkerBoxTest,
    ::testing::Values(
        BoxCase{"ClearBlurFailure",
                [](SimPlatform&) {
                  TransferPass(kOwner);  // the panel shows the screen, not black
                  session().clearBlurRequest = 1;
                  panelsim::addFault({panelsim::Stage::Data, 1, 1, panelsim::Fault::Stall});
                },
                "不能发送图像到Kelvaro!", kOwner},
        BoxCase{"OversizeWarning",
                [](SimPlatform& p) {
                  p.displays.setSize(SimDisplays::kPrimaryName, 1920, 1080);
                  session().mainScreenForceMode = kForceCentre;
                },
                "不能捕获屏幕图像!", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
