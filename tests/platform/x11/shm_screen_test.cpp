/*
 * Checks the X11 screen capture class against a live X server: whole and partial copies of a
 * window into bitmaps, bitmaps that reuse released memory, the error texts for a missing display
 * or an unhandled depth, the System V segments it shares with the server, and the cursor image it
 * reports. KnownWindow paints a window from a pixel function, and the same function then gives the
 * expected value of every copied pixel. The parameterised copy tests run once over shared memory
 * and once over the connection. The cursor tests build an ARGB cursor through RENDER and compare
 * the reported image, cropped to CursorImage::kMaxSide around the hot spot, with the
 * straight-alpha form of its premultiplied source.
 */
#include "platform/x11/shm_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/render.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "known_window.h"
#include "own_xvfb.h"
#include "platform/contract/screen_contract.h"
#include "platform/x11/xcb_reply.h"

namespace {

// Packs a position into 0x00RRGGBB: red from x, green from y, blue from x XOR y, each taken modulo
// 256, so neighbouring pixels differ and a shifted or transposed copy fails. For (1, 2): red 7,
// green 26, blue 3, giving 0x071A03. The top byte is always zero, so equality also requires copied
// pixels to carry a zero top byte.
std::uint32_t pattern(int x, int y) {
  return (std::uint32_t(x * 7 % 256) << 16) | (std::uint32_t(y * 13 % 256) << 8) | ((x ^ y) & 0xFF);
}

// x_ is declared before monitor_, so the connection exists when firstMonitorName reads it;
// openDisplay later takes that name.
class ShmScreenTest : public testing::TestWithParam<ShmScreen::Transfer> {
 protected:
  XcbConnection x_;
  std::string monitor_ = firstMonitorName(x_);
};

INSTANTIATE_TEST_SUITE_P(Transfers, ShmScreenTest,
                         testing::Values(ShmScreen::Transfer::SharedMemoryWhereAvailable,
                                         ShmScreen::Transfer::Connection),
                         [](const auto& info) {
                           // Gives each instantiation a readable suffix in place of the enum's
                           // index.
                           return info.param == ShmScreen::Transfer::Connection ? "Connection"
                                                                                : "SharedMemory";
                         });

// A window at the monitor's top-left corner fills a bitmap of its size.
TEST_P(ShmScreenTest, CopiesAWindowOfKnownPixelsByteForByte) {
  // A null name has ShmScreen connect to the same default display as x_, which is how it sees the
  // window x_ draws.
  ShmScreen screen(nullptr, GetParam());
  ASSERT_TRUE(screen.ok()) << screen.error();
  // Only the Connection transfer may lack shared memory; SharedMemoryWhereAvailable is expected to
  // get it on this server.
  EXPECT_EQ(screen.sharedMemory(), GetParam() != ShmScreen::Transfer::Connection);
  // Odd sizes, and px.data[y * kW + x] assumes rows of exactly kW pixels, so any padding or stride
  // error shows as shifted pixels.
  constexpr int kW = 201, kH = 67;
  KnownWindow window(x_, 0, 0, kW, kH, pattern);
  const ScreenObject display = screen.openDisplay(monitor_);
  ASSERT_NE(display, 0u) << monitor_;
  const ScreenObject bitmap = screen.createBitmap(display, kW, kH);
  ASSERT_NE(bitmap, 0u);
  ASSERT_TRUE(screen.copyDisplay(display, bitmap));
  const BitmapPixels px = screen.pixels(bitmap);
  ASSERT_EQ(px.width, kW);
  ASSERT_EQ(px.height, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) ASSERT_EQ(px.data[y * kW + x], pattern(x, y)) << x << "," << y;
  }
  screencontract::expectRetrievalAlignsAtTheTopLeft(screen, bitmap, kW, kH, pattern);
  screen.release(bitmap);
  screen.release(display);
  // liveObjects counts handles not yet released; zero after releasing both shows the copy path
  // keeps no extra objects.
  EXPECT_EQ(screen.liveObjects(), 0u);
}

TEST_P(ShmScreenTest, ACopyOfSomeRowsKeepsTheOthers) {
  ShmScreen screen(nullptr, GetParam());
  constexpr int kW = 50, kH = 9;
  // XOR with 0xFFFFFF inverts every channel, so each pixel of the repaint differs from the first
  // painting.
  const auto repainted = [](int x, int y) { return pattern(x, y) ^ 0xFFFFFFu; };
  const ScreenObject display = screen.openDisplay(monitor_);
  const ScreenObject bitmap = screen.createBitmap(display, kW, kH);
  {
    KnownWindow window(x_, 0, 0, kW, kH, pattern);
    ASSERT_TRUE(screen.copyDisplay(display, bitmap));
  }
  // The first window's scope has ended, so only the repainted window is on screen when the helper
  // copies some of its rows.
  KnownWindow window(x_, 0, 0, kW, kH, repainted);
  screencontract::expectRowCopyKeepsTheOtherRows(screen, display, bitmap, kW, kH, pattern, repainted);
  screen.release(bitmap);
  screen.release(display);
}

// A second bitmap reuses the first one's memory: it must not show its pixels.
TEST_P(ShmScreenTest, ANewBitmapIsBlackUntilCopiedInto) {
  ShmScreen screen(nullptr, GetParam());
  KnownWindow window(x_, 0, 0, 40, 30, [](int, int) { return 0xFFFFFFu; });
  const ScreenObject display = screen.openDisplay(monitor_);
  const ScreenObject first = screen.createBitmap(display, 40, 30);
  ASSERT_TRUE(screen.copyDisplay(display, first));
  // Releasing the white bitmap lets the next bitmap of the same size reuse its memory, which is
  // the case under test.
  screen.release(first);
  const ScreenObject second = screen.createBitmap(display, 40, 30);
  const BitmapPixels px = screen.pixels(second);
  ASSERT_NE(px.data, nullptr);
  // All 40 x 30 pixels must be zero; any leftover white from the released bitmap raises the count
  // short.
  EXPECT_EQ(std::count(px.data, px.data + 40 * 30, 0u), 40 * 30);
}

// Rows copied into a bitmap that reuses another's memory: the rest is black.
TEST_P(ShmScreenTest, RowsNotCopiedIntoAReusedBitmapAreBlack) {
  ShmScreen screen(nullptr, GetParam());
  KnownWindow window(x_, 0, 0, 40, 30, [](int, int) { return 0xFFFFFFu; });
  const ScreenObject display = screen.openDisplay(monitor_);
  const ScreenObject first = screen.createBitmap(display, 40, 30);
  ASSERT_TRUE(screen.copyDisplay(display, first));
  screen.release(first);
  const ScreenObject second = screen.createBitmap(display, 40, 30);
  // Copies 5 rows starting at row 10, so rows 10 to 14 must be white and the check below expects
  // black everywhere else.
  ASSERT_TRUE(screen.copyRows(display, second, 10, 5));
  std::vector<std::uint8_t> picture(pictureStride(40) * 30);
  // retrieve returns how many rows it wrote, here all 30 of the requested range.
  ASSERT_EQ(screen.retrieve(second, {40, 30}, 0, 30, picture), 30);
  for (int y = 0; y < 30; ++y) {
    const std::uint32_t want = y >= 10 && y < 15 ? 0xFFFFFFu : 0u;
    for (int x = 0; x < 40; ++x) ASSERT_EQ(screencontract::pictureAt(picture, 40, 30, x, y), want) << x << "," << y;
  }
}

TEST(ShmScreenNamesTest, AnUnknownDisplayCannotBeOpened) {
  ShmScreen screen;
  ASSERT_TRUE(screen.ok()) << screen.error();
  EXPECT_EQ(screen.openDisplay("NO-SUCH-MONITOR"), 0u);
  // A display handle of 0, as a failed open returns, yields no bitmap rather than one bound to
  // nothing.
  EXPECT_EQ(screen.createBitmap(0, 10, 10), 0u);
}

TEST(ShmScreenNamesTest, NoDisplayIsOneClearError) {
  // A display number with no server, so the connection fails; the error names the display and
  // later calls return 0 instead of failing further.
  ShmScreen screen(":4093");
  EXPECT_FALSE(screen.ok());
  EXPECT_EQ(screen.error(), "cannot open the X display :4093");
  EXPECT_EQ(screen.openDisplay("screen"), 0u);
}

TEST(ShmScreenServersTest, ADepthNotHandledIsOneClearError) {
  // A 16-bit screen, to reach the depth check; the error text must be exact.
  OwnXvfb server({"-screen", "0", "320x200x16"});
  ASSERT_FALSE(server.display().empty());
  ShmScreen screen(server.display().c_str());
  EXPECT_EQ(screen.error(),
            "the X display's screen has depth 16, which is not handled: only 24-bit true colour "
            "(8 bits each of red, green and blue in 32-bit pixels) is");
  EXPECT_EQ(screen.openDisplay("screen"), 0u);
}

TEST(ShmScreenServersTest, WithoutSharedMemoryCopiesGoOverTheConnection) {
  // Xvfb's -extension option disables MIT-SHM, so the default transfer must fall back to the
  // connection.
  OwnXvfb server({"-screen", "0", "320x200x24", "-extension", "MIT-SHM"});
  ASSERT_FALSE(server.display().empty());
  XcbConnection x(server.display().c_str());
  KnownWindow window(x, 0, 0, 30, 20, pattern);
  ShmScreen screen(server.display().c_str());
  ASSERT_TRUE(screen.ok()) << screen.error();
  EXPECT_FALSE(screen.sharedMemory());
  const ScreenObject display = screen.openDisplay(firstMonitorName(x));
  const ScreenObject bitmap = screen.createBitmap(display, 30, 20);
  ASSERT_TRUE(screen.copyDisplay(display, bitmap));
  const BitmapPixels px = screen.pixels(bitmap);
  // The bottom-right pixel, where a short transfer or a wrong row length would show first.
  EXPECT_EQ(px.data[19 * 30 + 29], pattern(29, 19));
}

// Our segments as the system lists them: id and attach count.
std::vector<std::pair<int, int>> ourSegments() {
  // Each line after the header lists key, shmid, perms, size, cpid, lpid and nattch, in that
  // order.
  std::ifstream in("/proc/sysvipc/shm");
  std::string line;
  std::getline(in, line);
  std::vector<std::pair<int, int>> out;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    long key, id, perms, size, cpid, lpid, nattch;
    fields >> key >> id >> perms >> size >> cpid >> lpid >> nattch;
    // Only segments created by this process count, so other users of shared memory on the machine
    // do not disturb the test.
    if (cpid == getpid()) out.emplace_back(static_cast<int>(id), static_cast<int>(nattch));
  }
  return out;
}

TEST(ShmScreenSegmentsTest, SegmentsAreSharedWithTheServerAndGoneWithTheScreen) {
  {
    ShmScreen screen;
    ASSERT_TRUE(screen.sharedMemory());
    const ScreenObject display = screen.openDisplay(firstMonitorName(XcbConnection()));
    const ScreenObject bitmap = screen.createBitmap(display, 64, 64);
    ASSERT_TRUE(screen.copyDisplay(display, bitmap));
    const auto live = ourSegments();
    ASSERT_EQ(live.size(), 1u);
    // nattch counts every attach, so 2 means this process and the X server both have the segment
    // mapped.
    EXPECT_EQ(live[0].second, 2) << "attached here and in the server";
    screen.release(bitmap);
    screen.release(display);
  }
  // The screen's destructor has run, so its segment must be gone from the system list altogether,
  // not only detached.
  EXPECT_TRUE(ourSegments().empty());
}

// An ARGB cursor made through RENDER, shown while the pointer is over a window.
class ArgbCursor {
 public:
  // Uploads the premultiplied pixels into a depth-32 pixmap one row per request, wraps it in a
  // RENDER picture of the ARGB format, makes the cursor from it and frees the pixmap, GC and
  // picture, which the cursor does not need afterwards. Setting the cursor on a window means it
  // shows only while the pointer is inside that window; the final sync makes it current before the
  // test asks.
  ArgbCursor(const XcbConnection& x, xcb_window_t window, int side, int hotX, int hotY,
             const std::function<std::uint32_t(int, int)>& premultiplied)
      : x_(x), cursor_(xcb_generate_id(x.get())) {
    xcb_connection_t* c = x.get();
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, 32, pixmap, x.root(), static_cast<std::uint16_t>(side),
                      static_cast<std::uint16_t>(side));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(side));
    for (int y = 0; y < side; ++y) {
      for (int i = 0; i < side; ++i) row[i] = premultiplied(i, y);
      xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<std::uint16_t>(side), 1, 0,
                    static_cast<std::int16_t>(y), 0, 32, static_cast<std::uint32_t>(side * 4),
                    reinterpret_cast<const std::uint8_t*>(row.data()));
    }
    const xcb_render_picture_t picture = xcb_generate_id(c);
    xcb_render_create_picture(c, picture, pixmap, argbFormat(), 0, nullptr);
    xcb_render_create_cursor(c, cursor_, picture, static_cast<std::uint16_t>(hotX),
                             static_cast<std::uint16_t>(hotY));
    xcb_render_free_picture(c, picture);
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, pixmap);
    xcb_change_window_attributes(c, window, XCB_CW_CURSOR, &cursor_);
    syncWith(x);
  }
  ~ArgbCursor() { xcb_free_cursor(x_.get(), cursor_); }

 private:
  // Finds the depth-32 direct format with alpha in the top byte and red, green, blue below it,
  // matching how the pixel values are packed; 0 when the server has none.
  xcb_render_pictformat_t argbFormat() {
    xcb_connection_t* c = x_.get();
    const XcbReply<xcb_render_query_pict_formats_reply_t> formats(
        xcb_render_query_pict_formats_reply(c, xcb_render_query_pict_formats(c), nullptr));
    for (auto it = xcb_render_query_pict_formats_formats_iterator(formats.get()); it.rem;
         xcb_render_pictforminfo_next(&it)) {
      const xcb_render_directformat_t& d = it.data->direct;
      if (it.data->depth == 32 && d.alpha_shift == 24 && d.red_shift == 16 && d.green_shift == 8 &&
          d.blue_shift == 0 && d.alpha_mask == 0xFF)
        return it.data->id;
    }
    return 0;
  }

  // Held by reference: the connection must outlive the cursor, whose destructor frees it through
  // x_.
  const XcbConnection& x_;
  xcb_cursor_t cursor_;
};

struct CursorCase {
  const char* name;
  int side, hotX, hotY;
  int wantSide, wantHotX, wantHotY, left, top;  // the record's window into the image
};

class ShmScreenCursorTest : public testing::TestWithParam<CursorCase> {};

// A record window of 64 is placed to keep the hot spot: with hot spot (10, 20) the first 64 pixels
// hold it, so the window starts at 0, 0; with (90, 70) it is pinned to the far edges at 100 - 64 =
// 36, moving the hot spot to 90 - 36 = 54 and 70 - 36 = 34.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ShmScreenCursorTest,
    testing::Values(CursorCase{"Small", 24, 3, 5, 24, 3, 5, 0, 0},
                    // Larger than the record: the part around the hot spot.
                    CursorCase{"LargeHotSpotInside", 100, 10, 20, 64, 10, 20, 0, 0},
                    CursorCase{"LargeHotSpotFar", 100, 90, 70, 64, 54, 34, 36, 36}),
    [](const auto& info) { return info.param.name; });

// Premultiplied: translucent on one diagonal band, clear where x + y is odd.
std::uint32_t cursorPixel(int x, int y) {
  // Pixels where x + y is odd are fully clear. The diagonal always has even x + y, so it keeps its
  // half alpha; all other pixels are opaque, where premultiplied and straight colour are the same.
  if ((x + y) % 2) return 0;
  if (x == y) return 0x80402010;  // half alpha, straight 0x80 0x40 0x20
  return 0xFF000000 | (std::uint32_t(x) << 16) | (std::uint32_t(y) << 8) | 0x55;
}

// The expected colours after removing premultiplication: only the half-alpha diagonal changes,
// clear and opaque pixels stay as in cursorPixel.
std::uint32_t straight(int x, int y) {
  if ((x + y) % 2) return 0;
  if (x == y) return 0x80804020;
  return cursorPixel(x, y);
}

TEST_P(ShmScreenCursorTest, TheCursorIsItsColourAlphaAndHotSpot) {
  const CursorCase& k = GetParam();
  XcbConnection x;
  KnownWindow window(x, 100, 100, 200, 200, [](int, int) { return 0u; });
  ArgbCursor cursor(x, window.id(), k.side, k.hotX, k.hotY, cursorPixel);
  // Moves the pointer to (150, 160), inside the 200 x 200 window at (100, 100), so the window's
  // cursor is the current one.
  xcb_warp_pointer(x.get(), XCB_WINDOW_NONE, x.root(), 0, 0, 0, 0, 150, 160);
  syncWith(x);
  ShmScreen screen;
  EXPECT_EQ(screen.cursorPosition().x, 150);
  EXPECT_EQ(screen.cursorPosition().y, 160);
  CursorImage image;
  ASSERT_TRUE(screen.currentCursor(image));
  EXPECT_EQ(image.width, k.wantSide);
  EXPECT_EQ(image.height, k.wantSide);
  EXPECT_EQ(image.hotX, k.wantHotX);
  EXPECT_EQ(image.hotY, k.wantHotY);
  EXPECT_TRUE(image.hasColour);
  EXPECT_TRUE(image.hasAlpha);
  for (int y = 0; y < image.height; ++y) {
    for (int i = 0; i < image.width; ++i) {
      // Maps the record's pixel back into the source image through the case's left and top
      // offsets.
      const int sx = k.left + i, sy = k.top + y;
      // Colour rows are kMaxSide pixels apart whatever the image's width.
      ASSERT_EQ(image.colour[y * CursorImage::kMaxSide + i], straight(sx, sy)) << i << "," << y;
      // The AND-plane bit is set exactly where the source pixel is fully clear.
      ASSERT_EQ(CursorImage::bit(image.andPlane, i, y), cursorPixel(sx, sy) == 0) << i << "," << y;
    }
  }
}

}  // namespace
