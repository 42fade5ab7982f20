// The host program's extension display on X: attached, read and detached by
// the core through the RandR and MIT-SHM ports.

#include <gtest/gtest.h>

#include <string>

#include "capture/arrow_cursor.h"
#include "capture/screen_capture.h"
#include "displaycfg/display_mode_control.h"
#include "known_window.h"
#include "root_painter.h"
#include "platform/x11/randr_displays.h"
#include "platform/x11/randr_monitors.h"
#include "platform/x11/shm_screen.h"
#include "platform/x11/xcb_reply.h"
#include "support/sim_session.h"

namespace {

std::uint32_t patternAt(int x, int y) { return 0x400000u | std::uint32_t(y & 0xFF) << 8 | std::uint32_t(x & 0xFF); }

class ExtensionDisplayTest : public testing::Test {
 protected:
  ExtensionDisplayTest() {
    ports_.displays = &displays_;
    ports_.screen = &screen_;
    installPlatform(&ports_);
  }
  ~ExtensionDisplayTest() override { installPlatform(&original_); }

  SimSession session_;
  Platform original_ = platform();
  Platform ports_ = platform();
  XcbConnection x_;
  RandrDisplays displays_;
  ShmScreen screen_;
};

TEST_F(ExtensionDisplayTest, TheCoreAttachesReadsAndDetachesIt) {
  ASSERT_TRUE(displays_.ok()) << displays_.error();
  ASSERT_TRUE(screen_.ok()) << screen_.error();
  const int primaryWidth = displays_.primarySize().width;
  ASSERT_EQ(OV_EnableMonitor(), kOk);
  MonitorRegion r;
  ASSERT_TRUE(findMonitor(x_.get(), x_.root(), RandrDisplays::kExtensionName, r));
  EXPECT_EQ(r.x, primaryWidth);
  EXPECT_EQ(r.width, 800);
  EXPECT_EQ(r.height, 600);

  // The pointer stays on the primary, so no arrow is drawn into the picture.
  xcb_warp_pointer(x_.get(), XCB_WINDOW_NONE, x_.root(), 0, 0, 0, 0, 10, 10);
  KnownWindow window(x_, primaryWidth, 0, 800, 600, patternAt);
  ASSERT_EQ(OV_CaptureExtScreen(), kOk);
  const std::uint8_t* picture = session().captureBuffer.get();
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const std::uint8_t* p = picture + std::size_t(599 - y) * pictureStride(800) + x * 3;
      ASSERT_EQ(std::uint32_t(p[0] | p[1] << 8 | p[2] << 16), patternAt(x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(screen_.liveObjects(), 0u);

  ASSERT_EQ(OV_DisableMonitor(), kOk);
  EXPECT_FALSE(findMonitor(x_.get(), x_.root(), RandrDisplays::kExtensionName, r));
  EXPECT_EQ(displays_.primarySize().width, primaryWidth);
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Xvfb's one output is connected: no output is spare, the display is an area
// of the screen alone, which the pointer cannot enter. The log says so once.
TEST_F(ExtensionDisplayTest, WithoutASpareOutputTheLogSaysThePointerCannotEnter) {
  constexpr const char* kSaid = "the pointer cannot enter it on this server";
  const int primaryWidth = displays_.primarySize().width;
  ASSERT_EQ(OV_EnableMonitor(), kOk);
  EXPECT_TRUE(monitorOutputs(x_.get(), x_.root(), RandrDisplays::kExtensionName).empty());
  EXPECT_EQ(count(session_.log(), kSaid), 1u) << session_.log();
  RootPainter painter(x_);
  painter.movePointer(10, 10);
  painter.movePointer(primaryWidth + 100, 10);
  const XcbReply<xcb_query_pointer_reply_t> at(
      xcb_query_pointer_reply(x_.get(), xcb_query_pointer(x_.get(), x_.root()), nullptr));
  ASSERT_TRUE(at);
  EXPECT_LT(at->root_x, primaryWidth);

  // A new size is no new display.
  ASSERT_EQ(OV_ChangeExtScreenRes(1600, 1200), kOk);
  EXPECT_EQ(count(session_.log(), kSaid), 1u);
  ASSERT_EQ(OV_DisableMonitor(), kOk);
}

// The display where another client moved it, not right of the primary: the
// arrow goes by the display's own position. It overlaps the primary here, as
// the pointer stays on the outputs' screens.
TEST_F(ExtensionDisplayTest, TheArrowIsPlacedByTheDisplaysOwnPosition) {
  constexpr int kLeft = 100, kTop = 500, kW = 800, kH = 600;
  constexpr std::uint32_t kGray = 0x808080;
  ASSERT_EQ(OV_EnableMonitor(), kOk);
  ASSERT_TRUE(placeMonitor(x_, RandrDisplays::kExtensionName, kLeft, kTop, kW, kH));
  KnownWindow window(x_, kLeft, kTop, kW, kH, [](int, int) { return kGray; });
  xcb_warp_pointer(x_.get(), XCB_WINDOW_NONE, x_.root(), 0, 0, 0, 0, kLeft + 30, kTop + 20);
  syncWith(x_);
  ASSERT_EQ(OV_CaptureExtScreen(), kOk);
  const CursorImage& arrow = OV_CreateArrowCursor();
  const std::uint8_t* picture = session().captureBuffer.get();
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const int ax = x - 30, ay = y - 20;
      std::uint32_t want = kGray;
      if (ax >= 0 && ay >= 0 && ax < arrow.width && ay < arrow.height && !CursorImage::bit(arrow.andPlane, ax, ay)) {
        want = CursorImage::bit(arrow.xorPlane, ax, ay) ? 0xFFFFFF : 0x000000;
      }
      const std::uint8_t* p = picture + std::size_t(kH - 1 - y) * pictureStride(kW) + x * 3;
      ASSERT_EQ(std::uint32_t(p[0] | p[1] << 8 | p[2] << 16), want) << x << "," << y;
    }
  }
}

}  // namespace
