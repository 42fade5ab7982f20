/*
 * Tests RandrDisplays against a live X server. The tests check the devices and modes it lists and
 * run the shared display contract. They also cover attaching and detaching the extension display
 * as a RandR monitor, a capture of that monitor's pixels, cleanup when its owner is destroyed and
 * the single error given when no display opens. Each fixture opens its own XcbConnection beside
 * the RandrDisplays under test. The server's answers, such as monitors and root geometry, are read
 * through that connection, not through the object under test.
 */
#include "platform/x11/randr_displays.h"

#include <gtest/gtest.h>
#include <xcb/randr.h>

#include <cstring>

#include "known_window.h"
#include "platform/contract/virtual_display_contract.h"
#include "platform/x11/randr_monitors.h"
#include "platform/x11/shm_screen.h"
#include "platform/x11/xcb_reply.h"
#include "support/sim_session.h"

namespace {

using displayscontract::sized;

// Root window size from the server; zero size when the geometry request fails.
ScreenSize rootSize(const XcbConnection& x) {
  const XcbReply<xcb_get_geometry_reply_t> g(
      xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), x.root()), nullptr));
  return g ? ScreenSize{g->width, g->height} : ScreenSize{};
}

// True when the server has a monitor of that name, with its rectangle written to r.
bool hasMonitor(const XcbConnection& x, const char* name, MonitorRegion& r) {
  return findMonitor(x.get(), x.root(), name, r);
}

class RandrDisplaysTest : public testing::Test {
 protected:
  // Stops the test at once when the displays failed to open, showing their error text.
  void SetUp() override { ASSERT_TRUE(displays_.ok()) << displays_.error(); }

  // Declared before displays_, so it is built first and destroyed after it.
  SimSession session_;  // the log the displays write to, as the program's
  XcbConnection x_;
  RandrDisplays displays_;
};

// Device 0 must be the first monitor's output and device 1 the extension display; index 2 must
// fail, so exactly two devices are listed.
TEST_F(RandrDisplaysTest, ListsTheOutputsThenTheExtensionDisplay) {
  const std::string output = firstMonitorName(x_);
  DisplayDevice dev;
  ASSERT_TRUE(displays_.enumDevice(0, dev));
  EXPECT_EQ(dev.name, output);
  EXPECT_STREQ(dev.deviceString, "RandR output");
  EXPECT_TRUE(dev.primary);
  EXPECT_TRUE(dev.attached);
  ASSERT_TRUE(displays_.enumDevice(1, dev));
  EXPECT_STREQ(dev.name, RandrDisplays::kExtensionName);
  EXPECT_STREQ(dev.deviceString, "USB Graphics Adapter");
  EXPECT_STREQ(dev.deviceId, "Veldspan");
  EXPECT_FALSE(dev.primary);
  EXPECT_FALSE(dev.attached);
  EXPECT_FALSE(displays_.enumDevice(2, dev));

  // The primary's reported size and current mode are compared with the root's geometry, with the
  // mode at x 0 and 32 bits per pixel.
  const ScreenSize root = rootSize(x_);
  EXPECT_EQ(displays_.primarySize().width, root.width);
  EXPECT_EQ(displays_.primarySize().height, root.height);
  DisplayMode current;
  ASSERT_TRUE(displays_.currentMode(output, current));
  EXPECT_EQ(current.positionX, 0);
  EXPECT_EQ(current.pelsWidth, static_cast<std::uint32_t>(root.width));
  EXPECT_EQ(current.pelsHeight, static_cast<std::uint32_t>(root.height));
  EXPECT_EQ(current.bitsPerPel, 32u);
  bool listed = false;
  DisplayMode m;
  for (std::uint32_t i = 0; displays_.enumMode(output, i, m); ++i) {
    listed |= m.pelsWidth == current.pelsWidth && m.pelsHeight == current.pelsHeight;
  }
  EXPECT_TRUE(listed) << "the current mode is among the listed ones";
  std::vector<std::pair<std::uint32_t, std::uint32_t>> panelSizes;
  for (std::uint32_t i = 0; displays_.enumMode(RandrDisplays::kExtensionName, i, m); ++i) {
    panelSizes.emplace_back(m.pelsWidth, m.pelsHeight);
  }
  // The panel's sizes must come in exactly this order.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> want{{800, 600}, {600, 800}, {1600, 1200}, {1200, 1600}};
  EXPECT_EQ(panelSizes, want);
  // A detached extension display has no current mode.
  EXPECT_FALSE(displays_.currentMode(RandrDisplays::kExtensionName, m));
}

TEST_F(RandrDisplaysTest, ContractTheVirtualDisplayAttachesAtTheGlobalApply) {
  displayscontract::expectTheVirtualDisplayAttachesAtTheGlobalApply(displays_);
}

TEST_F(RandrDisplaysTest, ContractThePrimaryListsItsCurrentMode) {
  displayscontract::expectThePrimaryListsItsCurrentMode(displays_, "NO-SUCH-OUTPUT");
}

TEST_F(RandrDisplaysTest, ContractADynamicChangeIsUndoneByTheGlobalApply) {
  const ScreenSize before = rootSize(x_);
  displayscontract::expectADynamicChangeIsUndoneByTheGlobalApply(displays_);
  EXPECT_EQ(rootSize(x_).width, before.width) << "the screen follows the primary back";
}

TEST_F(RandrDisplaysTest, ContractAStoredChangeWaitsForTheGlobalApply) {
  displayscontract::expectAStoredChangeWaitsForTheGlobalApply(displays_);
}

TEST_F(RandrDisplaysTest, ContractRefusals) { displayscontract::expectTheRefusals(displays_); }

// The extension display is a monitor right of the primary over a screen
// grown to hold it, which the capture reads like any display.
TEST_F(RandrDisplaysTest, TheExtensionDisplayIsAMonitorOnAGrownScreen) {
  const ScreenSize before = rootSize(x_);
  DisplayMode attach = sized(1600, 1200);
  attach.fields |= DisplayMode::kPosition;
  // The monitor goes just right of the old root; with a 1024-wide root it starts at x 1024 and the
  // root grows to 2624.
  attach.positionX = before.width;
  ASSERT_EQ(displays_.changeDevice(RandrDisplays::kExtensionName, attach, displayscontract::kStoreNow),
            kDisplayChangeSuccessful);
  MonitorRegion r;
  ASSERT_TRUE(hasMonitor(x_, RandrDisplays::kExtensionName, r));
  EXPECT_EQ(r.x, before.width);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.width, 1600);
  EXPECT_EQ(r.height, 1200);
  EXPECT_EQ(rootSize(x_).width, before.width + 1600);
  EXPECT_EQ(displays_.primarySize().width, before.width) << "the primary keeps its size";

  // A position-dependent 24-bit colour; (10, 2) gives 30 + 10 = 40, that is 0x000028.
  const auto colour = [](int x, int y) { return std::uint32_t(x * 3 + y * 5) & 0xFFFFFF; };
  {
    KnownWindow window(x_, before.width, 0, 1600, 1200, colour);
    ShmScreen screen;
    const ScreenObject display = screen.openDisplay(RandrDisplays::kExtensionName);
    const ScreenObject bitmap = screen.createBitmap(display, 1600, 1200);
    ASSERT_TRUE(screen.copyDisplay(display, bitmap));
    const BitmapPixels px = screen.pixels(bitmap);
    // Rows are checked every 7 pixels down; each row has 1600 pixels, so pixel (x, y) is at y *
    // 1600 + x.
    for (int y = 0; y < 1200; y += 7) {
      for (int x = 0; x < 1600; ++x) ASSERT_EQ(px.data[y * 1600 + x], colour(x, y)) << x << "," << y;
    }
    screen.release(bitmap);
    screen.release(display);
  }

  // A 0 x 0 size detaches the display; afterwards the monitor must be gone and the root back to
  // its old size.
  ASSERT_EQ(displays_.changeDevice(RandrDisplays::kExtensionName, sized(0, 0), displayscontract::kStoreNow),
            kDisplayChangeSuccessful);
  EXPECT_FALSE(hasMonitor(x_, RandrDisplays::kExtensionName, r));
  EXPECT_EQ(rootSize(x_).width, before.width);
  EXPECT_EQ(rootSize(x_).height, before.height);
}

TEST_F(RandrDisplaysTest, TheExtensionDisplayGoesWithItsOwner) {
  const ScreenSize before = rootSize(x_);
  {
    // A second RandrDisplays attaches the display; leaving the scope destroys it, which must
    // remove the monitor even though the fixture's displays_ is still alive.
    RandrDisplays owner;
    DisplayMode attach = sized(800, 600);
    attach.fields |= DisplayMode::kPosition;
    attach.positionX = before.width;
    ASSERT_EQ(owner.changeDevice(RandrDisplays::kExtensionName, attach, displayscontract::kStoreNow),
              kDisplayChangeSuccessful);
  }
  MonitorRegion r;
  EXPECT_FALSE(hasMonitor(x_, RandrDisplays::kExtensionName, r));
  EXPECT_EQ(rootSize(x_).width, before.width);
}

TEST(RandrDisplaysNoDisplayTest, NoDisplayIsOneClearError) {
  // A display number chosen to have no server behind it.
  RandrDisplays displays(":4093");
  EXPECT_FALSE(displays.ok());
  EXPECT_EQ(displays.error(), "cannot open the X display :4093");
  DisplayDevice dev;
  EXPECT_FALSE(displays.enumDevice(0, dev));
  EXPECT_EQ(displays.changePrimary(sized(800, 600)), kDisplayChangeFailed);
}

}  // namespace
