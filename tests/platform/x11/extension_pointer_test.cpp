// The extension display on a server with spare outputs, Xorg with the dummy
// driver (scripts/with-xorg-dummy), whose DUMMY3 ... DUMMY15 drive CRTCs of
// their own while no monitor is on them. The server keeps the pointer within
// the areas CRTCs show: the extension display is one, so that the pointer
// enters it; it is switched off again, with its mode, by the exit and by the
// start after a kill.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/randr.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "capture/screen_capture.h"
#include "known_window.h"
#include "platform/x11/layout_record.h"
#include "platform/x11/shm_screen.h"
#include "platform/x11/xcb_reply.h"
#include "randr_answers.h"
#include "randr_core_session.h"
#include "root_painter.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kExtension = RandrDisplays::kExtensionName;
// Right of DUMMY0 and DUMMY1, 1920 wide each.
constexpr int kExtensionLeft = 3840;

int xrandr(const std::string& arguments) { return std::system(("xrandr " + arguments).c_str()); }

std::uint32_t patternAt(int x, int y) { return 0x200000u | std::uint32_t(y & 0xFF) << 8 | std::uint32_t(x & 0xFF); }

struct PointerAt {
  int x = 0;
  int y = 0;
  friend bool operator==(const PointerAt&, const PointerAt&) = default;
};

PointerAt pointer(const XcbConnection& x) {
  const XcbReply<xcb_query_pointer_reply_t> reply(
      xcb_query_pointer_reply(x.get(), xcb_query_pointer(x.get(), x.root()), nullptr));
  return reply ? PointerAt{reply->root_x, reply->root_y} : PointerAt{-1, -1};
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Gives the output `name` a monitor's EDID property, as a plugged-in monitor
// has, or takes it away.
void setMonitorIdentity(const XcbConnection& x, const std::string& name, bool plugged) {
  xcb_connection_t* c = x.get();
  const XcbReply<xcb_intern_atom_reply_t> edid(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 4, "EDID"), nullptr));
  ASSERT_TRUE(edid);
  const XcbReply<xcb_randr_get_screen_resources_current_reply_t> res(xcb_randr_get_screen_resources_current_reply(
      c, xcb_randr_get_screen_resources_current(c, x.root()), nullptr));
  ASSERT_TRUE(res);
  const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(res.get());
  for (int i = 0; i < xcb_randr_get_screen_resources_current_outputs_length(res.get()); ++i) {
    const XcbReply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
        c, xcb_randr_get_output_info(c, outputs[i], res->config_timestamp), nullptr));
    const std::string outputName(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                                 xcb_randr_get_output_info_name_length(info.get()));
    if (outputName != name) continue;
    const std::array<std::uint8_t, 128> identity{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    const xcb_void_cookie_t done =
        plugged ? xcb_randr_change_output_property_checked(c, outputs[i], edid->atom, XCB_ATOM_INTEGER, 8,
                                                           XCB_PROP_MODE_REPLACE, identity.size(), identity.data())
                : xcb_randr_delete_output_property_checked(c, outputs[i], edid->atom);
    ASSERT_FALSE(XcbReply<xcb_generic_error_t>(xcb_request_check(c, done)));
    return;
  }
  FAIL() << "no output " << name;
}

class ExtensionPointerTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!hasDummyHeads(x_)) {
      if (std::getenv("KELVARO_TEST_HEADS")) FAIL() << "the X server has no dummy heads";
      GTEST_SKIP() << "needs Xorg with the dummy driver: scripts/with-xorg-dummy";
    }
    xrandr("--delmonitor " + std::string(kExtension) + " >/dev/null 2>&1");
    // DUMMY2 is a monitor switched off: its modes make it no spare output.
    ASSERT_EQ(xrandr("--output DUMMY0 --primary --mode 1920x1080 --pos 0x0"
                     " --output DUMMY1 --mode 1920x1080 --pos 1920x0 --output DUMMY2 --off"),
              0);
    shownBefore_ = shownOutputs(x_);
    modesBefore_ = serverModeNames(x_);
    rootBefore_ = rootSize(x_);
    ASSERT_EQ(rootBefore_, (RootSize{3840, 1080}));
  }

  void TearDown() override { xrandr("--output DUMMY2 --mode 1920x1080 --pos 3840x0"); }

  // The output that shows the extension display; empty when none does.
  std::string spareOutput() {
    const std::vector<std::string> outputs = monitorOutputs(x_, kExtension);
    return outputs.size() == 1 ? outputs[0] : std::string();
  }

  void expectAsBefore(const std::string& spare) {
    EXPECT_EQ(shownOutputs(x_), shownBefore_);
    EXPECT_EQ(serverModeNames(x_), modesBefore_);
    EXPECT_EQ(rootSize(x_), rootBefore_);
    EXPECT_EQ(monitorPlace(x_, kExtension).width, 0);
    // The panel's 800 x 600 lies outside the dummy monitors' line rates.
    const std::vector<std::string> offered = outputModeSizes(x_, spare);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "800x600"), 0) << spare << " keeps the mode made";
  }

  XcbConnection x_;
  std::vector<std::string> shownBefore_;
  std::vector<std::string> modesBefore_;
  RootSize rootBefore_;
};

TEST_F(ExtensionPointerTest, ThePointerEntersTheExtensionDisplayAndTheCaptureReadsIt) {
  RandrCoreSession core;
  ShmScreen screen;
  ASSERT_TRUE(screen.ok()) << screen.error();
  Platform ports = platform();
  ports.screen = &screen;
  Platform before = platform();
  installPlatform(&ports);

  session().disp_mode = 1;
  ASSERT_EQ(OV_ChangeScreenMode(kScreenModeExtension, 800, 600), kOk);
  const MonitorRegion r = monitorPlace(x_, kExtension);
  EXPECT_EQ(r.x, kExtensionLeft);
  EXPECT_EQ(r.width, 800);
  EXPECT_EQ(r.height, 600);

  RootPainter painter(x_);
  painter.movePointer(100, 100);
  painter.movePointer(kExtensionLeft + 400, 300);
  EXPECT_EQ(pointer(x_), (PointerAt{kExtensionLeft + 400, 300}));

  // Back on the primary, so that no arrow is drawn into the picture.
  painter.movePointer(100, 100);
  KnownWindow window(x_, kExtensionLeft, 0, 800, 600, patternAt);
  ASSERT_EQ(OV_CaptureExtScreen(), kOk);
  const std::uint8_t* picture = session().captureBuffer.get();
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const std::uint8_t* p = picture + std::size_t(599 - y) * pictureStride(800) + x * 3;
      ASSERT_EQ(std::uint32_t(p[0] | p[1] << 8 | p[2] << 16), patternAt(x, y)) << x << "," << y;
    }
  }
  installPlatform(&before);
  core.quit();
}

// The spare output is the program's own: no display device, not in the
// layout; the exit takes it, its mode and the screen's growth away.
TEST_F(ExtensionPointerTest, TheExitLeavesTheSpareOutputOffAndItsModeGone) {
  RandrCoreSession core;
  session().disp_mode = 3;
  ASSERT_EQ(OV_ChangeScreenMode(kScreenModeExtension, 1600, 1200), kOk);
  session().disp_mode = 1;
  ASSERT_EQ(OV_ChangeScreenMode(kScreenModeExtension, 800, 600), kOk);
  const std::string spare = spareOutput();
  ASSERT_FALSE(spare.empty()) << "no output shows the extension display";
  EXPECT_FALSE(contains(shownBefore_, spare));
  EXPECT_NE(spare, "DUMMY2");
  EXPECT_TRUE(contains(shownOutputs(x_), spare));
  const std::vector<std::string> offered = outputModeSizes(x_, spare);
  EXPECT_EQ(std::count(offered.begin(), offered.end(), "800x600"), 1);
  EXPECT_EQ(core.displays.layout().outputs.size(), shownBefore_.size());
  DisplayDevice device;
  for (std::uint32_t i = 0; core.displays.enumDevice(i, device); ++i) EXPECT_NE(device.name, spare);

  core.quit();
  expectAsBefore(spare);

  // The driver calls it connected now, with a monitor's modes: a later run
  // takes it again all the same, and does not use up the spare outputs.
  DisplayMode extension;
  extension.fields = DisplayMode::kPelsWidth | DisplayMode::kPelsHeight;
  extension.pelsWidth = 800;
  extension.pelsHeight = 600;
  {
    RandrDisplays later;
    ASSERT_EQ(later.changeDevice(kExtension, extension, kChangeUpdateRegistry), kDisplayChangeSuccessful);
    EXPECT_EQ(spareOutput(), spare);
  }

  // A monitor plugged into it since, left off by its user, tells its
  // identity: it is not taken again.
  setMonitorIdentity(x_, spare, true);
  {
    RandrDisplays afterPlug;
    ASSERT_EQ(afterPlug.changeDevice(kExtension, extension, kChangeUpdateRegistry), kDisplayChangeSuccessful);
    EXPECT_NE(spareOutput(), spare);
  }
  setMonitorIdentity(x_, spare, false);
}

// Killed with the extension display on: the next start finds the record and
// switches the spare output off.
TEST_F(ExtensionPointerTest, AStartAfterAKillSwitchesTheSpareOutputOff) {
  const fs::path dir = fs::temp_directory_path() / ("extension-pointer-test-" + std::to_string(getpid()));
  const std::string path = layoutRecordPath(dir.string());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RandrDisplays program(nullptr, path);
    DisplayMode extension;
    extension.fields = DisplayMode::kPelsWidth | DisplayMode::kPelsHeight | DisplayMode::kPosition;
    extension.pelsWidth = 800;
    extension.pelsHeight = 600;
    const bool on = program.changeDevice(kExtension, extension, kChangeUpdateRegistry) == kDisplayChangeSuccessful;
    std::_Exit(on ? 0 : 1);  // as killed: nothing is taken back
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string spare = spareOutput();
  ASSERT_FALSE(spare.empty());

  const std::string said = RestoreLeftLayout(x_, path);
  EXPECT_EQ(said.find("but"), std::string::npos) << said;
  expectAsBefore(spare);
  fs::remove_all(dir);
}

}  // namespace
