// The mode switches over the sim: for each request from each starting state,
// the display changes made in order, the pauses, the session afterwards, the
// boxes shown and whether the settings were stored.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>

#include "displaycfg/display_mode_control.h"
#include "settings/parameter_file.h"
#include "support/sim_session.h"

namespace {

// A width and height compared whole; {} (0 x 0) is how a detached or missing display and an
// unchosen size compare.
struct Size {
  int w = 0;
  int h = 0;
  // Defaulted equality lets EXPECT_EQ compare sizes, and below whole Modes, in one step.
  friend bool operator==(const Size&, const Size&) = default;
};

// The primary's start-up size; begin records it as the saved original mode at 32 bits a pixel.
constexpr Size kStartupPrimary{1920, 1080};

// Where the session starts; the primary's start-up mode is always 1920 x 1080.
struct Start {
  int capMode = kCapNone;
  int dispMode = 1;
  Size cur{800, 600};
  int extEnabled = 0;
  Size primary = kStartupPrimary;  // changed dynamically when it differs
  Size mirror{};                   // attached at this size; {} detached
  // An open panel is a non-null ov_usb_client; false leaves it null.
  bool panelOpen = true;
  // The fit mode stored in the session, and whether it counts as applied.
  int fit = kForceNormal;
  int fitApplied = 0;
  // The size last chosen for the primary, {} for none.
  Size chosen{};
};

// The session fields a request may change, compared whole afterwards.
struct Modes {
  int capMode, dispMode;
  Size cur;
  int transferState, extEnabled, fit, fitApplied;
  friend bool operator==(const Modes&, const Modes&) = default;
};

// Printers Google Test uses to show a mismatch field by field instead of as raw bytes.
void PrintTo(const Modes& m, std::ostream* os) {
  *os << "cap_mode " << m.capMode << ", disp_mode " << m.dispMode << ", cur " << m.cur.w << "x"
      << m.cur.h << ", transferState " << m.transferState << ", extScreenEnabled " << m.extEnabled
      << ", fit " << m.fit << "/" << m.fitApplied;
}

void PrintTo(const Size& s, std::ostream* os) { *os << s.w << "x" << s.h; }

// What a row expects once its request returns, each field checked separately in
// FollowsTheStateTable.
struct After {
  ResultCode result;
  std::vector<std::string> changes;
  // Pauses in milliseconds, in the order the clock saw them.
  std::vector<std::uint32_t> sleeps;
  Modes modes;
  Size primary;
  Size mirror;
  // Whether the parameter file exists afterwards.
  bool stored;
  // Texts of boxes that wait for an answer; by default none is expected and no log line is
  // checked.
  std::vector<std::string> boxes = {};
  const char* logLine = nullptr;
};

struct Case {
  const char* name;
  Start start;
  // Run after begin and before the records are cleared, so the refusals and removals it sets up
  // appear in no expected list.
  std::function<void(SimPlatform&)> arrange;
  // The request itself, called once the start is in place.
  std::function<ResultCode()> request;
  After after;
};

// Only the row name is printed for a parameter.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Detaching the mirror: zero position and size, written to the registry with no reset, so it takes
// effect only at the applyStored that follows it in every expected list.
const std::string kDetach =
    "changeDevice DISPLAY2 pos=0,0 bpp=0 w=0 h=0 dflags=0 freq=0 UPDATEREGISTRY|NORESET";
// Attaching puts the mirror right of a 1920-wide primary at 800 x 600.
const std::string kAttach =
    "changeDevice DISPLAY2 pos=1920,0 bpp=0 w=800 h=600 UPDATEREGISTRY|NORESET";
const std::string kApply = "applyStored";

// Sizing the mirror resets at once and globally, unlike the attach and detach.
std::string mirrorRes(int w, int h) {
  return "changeDevice DISPLAY2 w=" + std::to_string(w) + " h=" + std::to_string(h) +
         " UPDATEREGISTRY|GLOBAL|RESET";
}

// The primary is always changed at 32 bits a pixel.
std::string primaryRes(int w, int h) {
  return "changePrimary bpp=32 w=" + std::to_string(w) + " h=" + std::to_string(h);
}

// Defers OV_ChangeScreenMode so a row can hold the call and the test runs it after setup.
auto change(int mode, int w, int h) {
  return [=] { return OV_ChangeScreenMode(mode, w, h); };
}

// Every change to the mirror then answers kDisplayChangeFailed; used where an attach or detach
// must fail.
void refuseMirror(SimPlatform& p) {
  p.displays.refuseChanges(SimDisplays::kMirrorName, kDisplayChangeFailed);
}

// The primary answers kDisplayChangeSizeUnreachable to each change, so no size can be set on it.
void primaryUnreachable(SimPlatform& p) {
  p.displays.refuseChanges(SimDisplays::kPrimaryName, kDisplayChangeSizeUnreachable);
}

void removeMirror(SimPlatform& p) { p.displays.removeDevice(SimDisplays::kMirrorName); }

// Box texts, compared byte for byte with what the sim's ui recorded.
constexpr const char* kPlugIn = "请将Kelvaro插入电脑!";
constexpr const char* kMainFailed = "修改主屏幕分辨率失败!";
constexpr const char* kExtFailed = "修改扩展屏幕分辨率失败!";
constexpr const char* kStretched800 = "主屏幕不能设为800 x 600, 将拉伸屏幕图像显示在Kelvaro上.";

// One row per request; kept in columns by hand.
// clang-format off
const Case kCases[] = {
    {"MainFromNoModeDetachesWaitsAndSetsThePrimary", {}, nullptr, change(1, 800, 600),
     {kOk, {kDetach, kApply, primaryRes(800, 600)}, {20, 500},
      {kCapPrimary, 1, {800, 600}, kTransferRun, 0, 0, 0}, {800, 600}, {}, true}},
    {"ExtensionFromNoModeAttachesAt800x600NeedingNoResize", {}, nullptr, change(2, 800, 600),
     {kOk, {kAttach, kApply}, {20, 500}, {kCapExtension, 1, {800, 600}, kTransferRun, 1, 0, 0},
      kStartupPrimary, {800, 600}, true}},
    {"ExtensionFromMirrorRestoresThePrimaryAndSetsTheLargeSizeTwice",
     {.capMode = kCapPrimary, .dispMode = 3, .primary = {800, 600}}, nullptr, change(2, 1600, 1200),
     {kOk, {primaryRes(1920, 1080), kAttach, kApply, mirrorRes(1600, 1200), mirrorRes(1600, 1200)},
      {20, 500}, {kCapExtension, 3, {1600, 1200}, kTransferRun, 1, 0, 0}, kStartupPrimary,
      {1600, 1200}, true}},
    {"ExtensionPortraitSmallSizeIsSetOnce",
     {.capMode = kCapExtension, .dispMode = 2, .extEnabled = 1, .mirror = {800, 600}}, nullptr,
     change(2, 600, 800),
     {kOk, {mirrorRes(600, 800)}, {20}, {kCapExtension, 2, {600, 800}, kTransferRun, 1, 0, 0},
      kStartupPrimary, {600, 800}, true}},
    {"SameModeAndSizeTouchesNothingAndStoresAgain",
     {.capMode = kCapPrimary, .primary = {800, 600}}, nullptr, change(1, 800, 600),
     {kOk, {}, {20}, {kCapPrimary, 1, {800, 600}, kTransferRun, 0, 0, 0}, {800, 600}, {}, true}},
    {"MainOtherSizeOnlySetsThePrimary",
     {.capMode = kCapPrimary, .dispMode = 3, .primary = {800, 600}}, nullptr, change(1, 1600, 1200),
     {kOk, {primaryRes(1600, 1200)}, {20}, {kCapPrimary, 3, {1600, 1200}, kTransferRun, 0, 0, 0},
      {1600, 1200}, {}, true}},
    {"ExtensionOtherSizeWhileDetachedAttachesFirst", {.capMode = kCapExtension, .dispMode = 4},
     nullptr, change(2, 1200, 1600),
     {kOk, {kAttach, kApply, mirrorRes(1200, 1600), mirrorRes(1200, 1600)}, {20},
      {kCapExtension, 4, {1200, 1600}, kTransferRun, 1, 0, 0}, kStartupPrimary, {1200, 1600}, true,
      {}, " Warnning: OV_ChangeScreenRes : ORVANE change ext resolution has a hole"
          "(didn't enable ext), please fix it later.\n"}},
    {"ExtensionWithoutAPanelModeAttachesButSetsNoSize", {.capMode = kCapPrimary, .dispMode = 0},
     nullptr, change(2, 1600, 1200),
     {kOk, {kAttach, kApply}, {20, 500}, {kCapExtension, 0, {1600, 1200}, kTransferRun, 1, 0, 0},
      kStartupPrimary, {800, 600}, true}},
    {"NoPanelRefusesWithTheFitClearedAndTheWorkerPaused",
     {.capMode = kCapPrimary, .primary = {800, 600}, .panelOpen = false, .fit = kForceCentre,
      .fitApplied = 1},
     nullptr, change(1, 1600, 1200),
     {kErrAttachMirror, {}, {20}, {kCapPrimary, 1, {800, 600}, kTransferPause, 0, 0, 0}, {800, 600},
      {}, false, {kPlugIn},
      " Error: OV_ChangeScreenMode:orvane change screen mode failed, ov_usb_client = NULL.\n"}},
    {"PrimaryRefusingTheSizeReturnsToItsStoredMode",
     {.capMode = kCapPrimary, .primary = {800, 600}}, nullptr, change(1, 1366, 768),
     {kErrResolutionChange, {primaryRes(1366, 768), kApply}, {20},
      {kCapPrimary, 1, {800, 600}, kTransferPause, 0, 0, 0}, kStartupPrimary, {}, false,
      {kMainFailed},
      " Error: OV_ChangeMainScreenRes : change main screen resolution failed(1366:768).\n"}},
    {"MirrorRefusingTheSizeLeavesItAttachedAt800x600", {.capMode = kCapPrimary, .dispMode = 3},
     nullptr, change(2, 1024, 768),
     {kErrResolutionChange, {kAttach, kApply, mirrorRes(1024, 768), kApply}, {20, 500},
      {kCapPrimary, 3, {800, 600}, kTransferPause, 1, 0, 0}, kStartupPrimary, {800, 600}, false,
      {kExtFailed}, " Error: OV_ChangeScreenMode:change extension screen resolution failed.\n"}},
    {"AttachRefusedEndsTheSwitch", {.capMode = kCapPrimary}, refuseMirror, change(2, 800, 600),
     {kErrAttachMirror, {kAttach, kApply}, {20},
      {kCapPrimary, 1, {800, 600}, kTransferPause, 0, 0, 0},
      kStartupPrimary, {}, false, {},
      " Error: OV_EnableMonitor : USB Graphics Adapter cannot be enabled.\n"}},
    {"ApplyRefusedAtAttachEndsTheSwitch", {.capMode = kCapPrimary},
     [](SimPlatform& p) { p.displays.refuseApply(kDisplayChangeFailed); }, change(2, 800, 600),
     {kErrAttachMirror, {kAttach, kApply}, {20},
      {kCapPrimary, 1, {800, 600}, kTransferPause, 0, 0, 0},
      kStartupPrimary, {}, false, {}, " Error: OV_ChangeScreenMode : enable ext screen failed.\n"}},
    {"NoMirrorDeviceForTheExtension", {.capMode = kCapPrimary},
     removeMirror, change(2, 800, 600),
     {kErrNoDisplayDevice, {}, {20}, {kCapPrimary, 1, {800, 600}, kTransferPause, 0, 0, 0},
      kStartupPrimary, {}, false, {},
      " Error: OV_EnableMonitor : cannot found driver USB Graphics Adapter.\n"}},
    {"NoMirrorDeviceWhenSettingItsSize",
     {.capMode = kCapExtension, .dispMode = 3, .extEnabled = 1},
     removeMirror, change(2, 1600, 1200),
     {kErrResolutionChange, {}, {20}, {kCapExtension, 3, {800, 600}, kTransferPause, 1, 0, 0},
      kStartupPrimary, {}, false, {},
      " Error: OV_ChangeExtScreenRes : no USB Graphics Adapter has been found while setting "
      "resolution.\n"}},
    {"FailedDetachIsLoggedAndTheMainSwitchGoesOn",
     {.capMode = kCapExtension, .extEnabled = 1, .mirror = {800, 600}}, refuseMirror,
     change(1, 800, 600),
     {kOk, {kDetach, kApply, primaryRes(800, 600)}, {20, 500},
      {kCapPrimary, 1, {800, 600}, kTransferRun, 1, 0, 0}, {800, 600}, {800, 600}, true, {},
      " Error: OV_ChangeScreenMode : disable ext screen failed.\n"}},
    {"MirrorRequestAfterPlainForceSkipsAnUnneededChange",
     {.capMode = kCapPrimary, .dispMode = 3, .cur = {1, 2}, .primary = {1600, 1200}}, nullptr,
     change(1, 1600, 1200),
     {kOk, {}, {20}, {kCapPrimary, 3, {1600, 1200}, kTransferRun, 0, 0, 0}, {1600, 1200}, {}, true,
      {}, " Info: OV_ChangeMainScreenRes : no need to change resolution.\n"}},
    {"PlainForceFromExtensionDetaches",
     {.capMode = kCapExtension, .dispMode = 3, .cur = {1600, 1200}, .extEnabled = 1,
      .mirror = {1600, 1200}, .fit = kForceCentre},
     nullptr, OV_ChangeMainScreenModeForce,
     {kOk, {kDetach, kApply}, {20}, {kCapPrimary, 3, {1, 2}, kTransferRun, 0, kForceCentre, 1},
      kStartupPrimary, {}, false, {},
      " Info: OV_ChangeMainScreenModeForce : Change main screen mode force success.\n"}},
    {"PlainForceFromMirrorRestoresThePrimary",
     {.capMode = kCapPrimary, .primary = {800, 600}, .fit = kForceStretch}, nullptr,
     OV_ChangeMainScreenModeForce,
     {kOk, {primaryRes(1920, 1080)}, {20},
      {kCapPrimary, 3, {1, 2}, kTransferRun, 0, kForceStretch, 1},
      kStartupPrimary, {}, false}},
    {"PlainForceWithoutAPanelLeavesTheWorkerParked",
     {.capMode = kCapPrimary, .panelOpen = false, .fit = kForceCentre}, nullptr,
     OV_ChangeMainScreenModeForce,
     {kOk, {}, {20}, {kCapPrimary, 3, {1, 2}, kTransferPause, 0, kForceCentre, 1},
      kStartupPrimary, {}, false}},
    {"PlainForceStopsWhenTheDetachFails",
     {.capMode = kCapExtension, .extEnabled = 1, .mirror = {800, 600}, .fit = kForceCentre},
     refuseMirror, OV_ChangeMainScreenModeForce,
     {kErrDetachMirror, {kDetach, kApply}, {20},
      {kCapExtension, 1, {800, 600}, kTransferPause, 1, kForceCentre, 0}, kStartupPrimary,
      {800, 600},
      false, {}, " Error: OV_ChangeMainScreenModeForce : disable ext screen failed.\n"}},
    {"ForceWithChosenSizeFromExtension",
     {.capMode = kCapExtension, .dispMode = 3, .cur = {1600, 1200}, .extEnabled = 1,
      .mirror = {1600, 1200}, .fit = kForceCentre, .chosen = {1280, 1024}},
     nullptr, OV_ChangeMainScreenModeForceSolution2,
     {kOk, {kDetach, kApply, kDetach, kApply, primaryRes(1280, 1024)}, {20, 20, 500, 20},
      {kCapPrimary, 3, {1280, 1024}, kTransferRun, 0, kForceCentre, 1}, {1280, 1024}, {}, true}},
    // Stored by the settings window before any size was chosen.
    {"ForceWithNoChosenSizeKeepsThePrimarysSize",
     {.capMode = kCapPrimary, .dispMode = 3, .fit = kForceCentre}, nullptr,
     OV_ChangeMainScreenModeForceSolution2,
     {kOk, {}, {20, 20, 20},
      {kCapPrimary, 3, {1920, 1080}, kTransferRun, 0, kForceCentre, 1}, kStartupPrimary, {}, true}},
    {"ForceWithChosenSizeThePrimaryRefuses",
     {.capMode = kCapPrimary, .dispMode = 3, .primary = {800, 600}, .fit = kForceStretch,
      .chosen = {1366, 768}},
     nullptr, OV_ChangeMainScreenModeForceSolution2,
     {kErrResolutionChange, {primaryRes(1920, 1080), primaryRes(1366, 768), kApply}, {20, 20},
      {kCapPrimary, 3, {800, 600}, kTransferPause, 0, 0, 0}, kStartupPrimary, {}, false,
      {kMainFailed}, " Error: OV_ChangeMainScreenModeForceSolution2:ret(0x3002)\n"}},
    // Neither a mode nor scaling gives the primary the size: the screen as it
    // is goes to the panel stretched, and the user's choice stays unstored.
    {"MainThePrimaryCannotTakeIsStretchedInstead", {}, primaryUnreachable, change(1, 800, 600),
     {kOk, {kDetach, kApply, primaryRes(800, 600)}, {20, 500},
      {kCapPrimary, 3, {1920, 1080}, kTransferRun, 0, kForceStretch, 1}, kStartupPrimary, {}, false,
      {kStretched800}, " Warnning: OV_ChangeMainScreenRes : the primary takes 800 x 600 neither as a"
                       " mode nor scaled, stretching instead.\n"}},
};
// clang-format on

class ModeSwitch : public ::testing::TestWithParam<Case> {
 protected:
  // Sets the session as a start describes, then brings the sim's displays to its sizes; the
  // request must not run before this.
  void begin(const Start& st) {
    SessionState& ss = session();
    ss.cap_mode = st.capMode;
    ss.disp_mode = st.dispMode;
    ss.curScreenWidth = st.cur.w;
    ss.curScreenHeight = st.cur.h;
    ss.extScreenEnabled = st.extEnabled;
    ss.mainScreenForceMode = st.fit;
    ss.mainScreenForceApplied = st.fitApplied;
    // The chosen size goes into m_ScreenWidthT and m_ScreenHeightT; the rows calling
    // OV_ChangeMainScreenModeForceSolution2 set it.
    ss.m_ScreenWidthT = st.chosen.w;
    ss.m_ScreenHeightT = st.chosen.h;
    // Not started, so any transfer state seen afterwards was set by the request.
    ss.transferState = kTransferNotStarted;
    // The saved original mode the primary goes back to, e.g. the primaryRes(1920, 1080) of rows
    // that restore it.
    ss.mainScreenOrigMode.fields =
        DisplayMode::kBitsPerPel | DisplayMode::kPelsWidth | DisplayMode::kPelsHeight;
    ss.mainScreenOrigMode.bitsPerPel = 32;
    ss.mainScreenOrigMode.pelsWidth = kStartupPrimary.w;
    ss.mainScreenOrigMode.pelsHeight = kStartupPrimary.h;
    ss.mainScreenModeSaved = 1;
    // Only the address is used, as a non-null handle for an open panel.
    static char panel;
    ss.ov_usb_client = st.panelOpen ? reinterpret_cast<usb_dev_handle*>(&panel) : nullptr;

    SimDisplays& d = s.sim.displays;
    // The primary is changed only when the start differs, so the default start makes no change;
    // the call log is cleared afterwards in any case.
    if (st.primary != kStartupPrimary) {
      DisplayMode m;
      m.fields = DisplayMode::kPelsWidth | DisplayMode::kPelsHeight;
      m.pelsWidth = st.primary.w;
      m.pelsHeight = st.primary.h;
      // A fatal assertion here returns from begin only, and the test then runs on with the
      // displays as they were.
      ASSERT_EQ(d.changePrimary(m), 0);
    }
    if (st.mirror.w) d.setSize(SimDisplays::kMirrorName, st.mirror.w, st.mirror.h);
  }

  // Reads the session fields back in the order of Modes.
  Modes modes() {
    SessionState& ss = session();
    return {ss.cap_mode,
            ss.disp_mode,
            {ss.curScreenWidth, ss.curScreenHeight},
            ss.transferState,
            ss.extScreenEnabled,
            ss.mainScreenForceMode,
            ss.mainScreenForceApplied};
  }

  Size currentSize(const char* device) {
    SimDisplays::Device* d = s.sim.displays.find(device);
    // A device that is missing or detached yields {}, so the rows that remove the mirror expect {}
    // for it.
    if (!d || !d->current.attached) return {};
    return {int(d->current.mode.pelsWidth), int(d->current.mode.pelsHeight)};
  }

  // Only boxes that wait for an answer; timed boxes are recorded apart, in timedBox.
  std::vector<std::string> boxTexts() {
    std::vector<std::string> texts;
    for (const auto& b : s.sim.ui.boxes()) texts.push_back(b.text);
    return texts;
  }

  SimSession s;
};

TEST_P(ModeSwitch, FollowsTheStateTable) {
  const Case& c = GetParam();
  begin(c.start);
  if (c.arrange) c.arrange(s.sim);
  // Clears the records after begin and arrange, so e.g. begin's change of the primary to 800 x 600
  // is not counted as the request's.
  s.sim.displays.clearCalls();
  s.sim.clock.clearSleeps();

  // Each expectation runs even when an earlier one fails, so a wrong row reports all its
  // differences at once.
  EXPECT_EQ(c.request(), c.after.result);
  EXPECT_EQ(s.sim.displays.changes(), c.after.changes);
  EXPECT_EQ(s.sim.clock.sleeps(), c.after.sleeps);
  EXPECT_EQ(modes(), c.after.modes);
  EXPECT_EQ(currentSize(SimDisplays::kPrimaryName), c.after.primary);
  EXPECT_EQ(currentSize(SimDisplays::kMirrorName), c.after.mirror);
  EXPECT_EQ(boxTexts(), c.after.boxes);
  // Stored means the parameter file exists; every row whose request is refused expects none.
  EXPECT_EQ(std::filesystem::exists(s.path(kParamFileName)), c.after.stored);
  if (c.after.logLine) {
    // The whole log is printed when the line is not in it.
    EXPECT_TRUE(s.logged(c.after.logLine)) << s.log();
  }
}

// Names each test after its row.
INSTANTIATE_TEST_SUITE_P(Requests, ModeSwitch, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With saveAllFlag set, a successful switch to the extension writes the file, whose first three
// fields are checked.
TEST(ModeSwitchStore, SuccessfulSwitchStoresTheNewModes) {
  SimSession s;
  static char panel;
  session().ov_usb_client = reinterpret_cast<usb_dev_handle*>(&panel);
  session().saveAllFlag = 1;
  session().disp_mode = 3;
  ASSERT_EQ(OV_ChangeScreenMode(2, 1600, 1200), kOk);
  EXPECT_EQ(s.readFile(kParamFileName).substr(0, 6), "1,2,3,");
}

// The user hears once that the primary cannot take the panel's size, however
// often it is asked for.
TEST(ModeSwitchStretch, TheUserHearsItOnce) {
  SimSession s;
  static char panel;
  session().ov_usb_client = reinterpret_cast<usb_dev_handle*>(&panel);
  session().disp_mode = 1;
  // Every primary change then fails with the size unreachable, so each request below falls back to
  // stretching.
  primaryUnreachable(s.sim);
  ASSERT_EQ(OV_ChangeScreenMode(1, 800, 600), kOk);
  // The same request again brings no second box.
  ASSERT_EQ(OV_ChangeScreenMode(1, 800, 600), kOk);
  session().disp_mode = 3;
  // A different size in another panel mode is still stretched, and still silently.
  ASSERT_EQ(OV_ChangeScreenMode(1, 1600, 1200), kOk);
  EXPECT_EQ(s.sim.ui.boxes().size(), 1u);
  EXPECT_EQ(session().mainScreenForceMode, kForceStretch);
  EXPECT_EQ(session().mainScreenChanged, 0) << "nothing to give back";
}

// The notice asks nothing: with the timed box bound it closes itself, so a
// start nobody attends (the saved mode is switched to there) goes on.
TEST(ModeSwitchStretch, TheNoticeClosesItselfWhereTheTimedBoxIsBound) {
  SimSession s;
  static char panel;
  session().ov_usb_client = reinterpret_cast<usb_dev_handle*>(&panel);
  // Binding the timed box sends the notice there instead of to a box that waits.
  session().messageBoxTimeout = &s.sim.timedBox;
  session().disp_mode = 1;
  primaryUnreachable(s.sim);
  ASSERT_EQ(OV_ChangeScreenMode(1, 800, 600), kOk);
  EXPECT_TRUE(s.sim.ui.boxes().empty()) << "a box that waits for an answer";
  const auto timed = s.sim.timedBox.boxes();
  ASSERT_EQ(timed.size(), 1u);
  EXPECT_EQ(timed[0].text, kStretched800);
  EXPECT_EQ(timed[0].caption, "警告");
  EXPECT_EQ(timed[0].timeoutMs, 4000u);
  EXPECT_EQ(session().mainScreenForceMode, kForceStretch);
}

}  // namespace
