/*
 * Checks that the screen wrapper reads back the current cursor as it was made. Each test brings a
 * known window to the foreground and moves the pointer to (10, 10). It then sets a cursor built
 * from test planes, and currentCursor must return the cursor's size, hot spot and pixels. One test
 * builds a monochrome cursor from AND and XOR planes. The other builds a 32-bit colour bitmap with
 * alpha plus a 1-bit mask. Returned planes use CursorImage::kPlaneRowBytes per row and colours use
 * CursorImage::kMaxSide per row, so the checks index by those strides and not the test's own.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <array>

#include "known_window.h"
#include "platform/win32/win32_screen.h"

namespace {

constexpr int kSide = 32;
// One bit per pixel, so a 32-pixel row takes 4 bytes.
constexpr int kRowBytes = kSide / 8;

// A 32 x 32 monochrome cursor: AND and XOR planes with a different byte in
// every row, so that row order and bit order both show.
struct Planes {
  std::array<BYTE, kRowBytes * kSide> andPlane{};
  std::array<BYTE, kRowBytes * kSide> xorPlane{};
};

Planes testPlanes() {
  Planes p;
  for (int y = 0; y < kSide; ++y) {
    for (int b = 0; b < kRowBytes; ++b) {
      // Worked: row 9, byte 0 gives 0x80 >> 1 | 0x01 = 0x41, and byte 1 gives 0x40. The moving bit
      // shows bit order, and the extra low bit on byte 0 marks where each row starts.
      p.andPlane[y * kRowBytes + b] = static_cast<BYTE>(0x80 >> (y % 8) | (b == 0 ? 0x01 : 0));
      // Row 2, byte 3 gives 17. All values stay below 256, since the largest is 31 * 7 + 3 = 220.
      p.xorPlane[y * kRowBytes + b] = static_cast<BYTE>(y * 7 + b);
    }
  }
  return p;
}

// Makes `cursor` the current one, for the foreground window under the pointer.
void showCursor(const KnownWindow& window, HCURSOR cursor) {
  SetForegroundWindow(window.handle());
  SetCursorPos(10, 10);
  SetCursor(cursor);
}

TEST(Win32Cursor, MonochromePlanesAndHotSpot) {
  KnownWindow window;
  window.waitPainted();
  const Planes planes = testPlanes();
  // The hot spot is (3, 5), the size is 32 by 32, and the instance is the program's own module
  // handle.
  const HCURSOR cursor = CreateCursor(GetModuleHandleW(nullptr), 3, 5, kSide, kSide,
                                      planes.andPlane.data(), planes.xorPlane.data());
  ASSERT_NE(cursor, nullptr);
  showCursor(window, cursor);

  Win32Screen screen;
  CursorImage image;
  ASSERT_TRUE(screen.currentCursor(image));
  EXPECT_EQ(image.width, kSide);
  EXPECT_EQ(image.height, kSide);
  EXPECT_EQ(image.hotX, 3);
  EXPECT_EQ(image.hotY, 5);
  EXPECT_FALSE(image.hasColour);
  for (int y = 0; y < kSide; ++y) {
    for (int b = 0; b < kRowBytes; ++b) {
      ASSERT_EQ(image.andPlane[y * CursorImage::kPlaneRowBytes + b], planes.andPlane[y * kRowBytes + b]) << y;
      ASSERT_EQ(image.xorPlane[y * CursorImage::kPlaneRowBytes + b], planes.xorPlane[y * kRowBytes + b]) << y;
    }
  }
  // The cursor is taken off first, so the handle destroyed next is no longer the current one.
  SetCursor(nullptr);
  DestroyCursor(cursor);
}

TEST(Win32Cursor, ColourImageWithAlphaAndItsMask) {
  KnownWindow window;
  window.waitPainted();
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = kSide;
  // A negative height makes the section top-down, so pixels[i] with i = y * 32 + x is row y from
  // the top, as the loop below expects.
  header.bV5Height = -kSide;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_RGB;
  void* bits = nullptr;
  HDC screenDc = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screenDc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                    &bits, nullptr, 0);
  ReleaseDC(nullptr, screenDc);
  ASSERT_NE(colour, nullptr);
  auto* pixels = static_cast<std::uint32_t*>(bits);
  // Alpha cycles through i % 251 and RGB counts up from 0x102030. For example, pixel 300 is 0x31
  // << 24 | 0x10215C.
  for (int i = 0; i < kSide * kSide; ++i) pixels[i] = (std::uint32_t(i % 251) << 24) | (0x00102030u + i);
  const Planes planes = testPlanes();
  // The AND plane of the monochrome test serves as the mask, so its first bytes can be checked
  // again below.
  HBITMAP mask = CreateBitmap(kSide, kSide, 1, 1, planes.andPlane.data());
  // FALSE makes this a cursor rather than an icon, with its hot spot at (7, 9).
  ICONINFO info{FALSE, 7, 9, mask, colour};
  const HCURSOR cursor = CreateIconIndirect(&info);
  // CreateIconIndirect copies the bitmaps, so both can be deleted as soon as the cursor exists.
  DeleteObject(mask);
  DeleteObject(colour);
  ASSERT_NE(cursor, nullptr);
  showCursor(window, cursor);

  Win32Screen screen;
  CursorImage image;
  ASSERT_TRUE(screen.currentCursor(image));
  EXPECT_EQ(image.hotX, 7);
  EXPECT_EQ(image.hotY, 9);
  EXPECT_TRUE(image.hasColour);
  EXPECT_TRUE(image.hasAlpha);
  for (int y = 0; y < kSide; ++y) {
    // Only the first mask byte of each row is compared here.
    ASSERT_EQ(image.andPlane[y * CursorImage::kPlaneRowBytes], planes.andPlane[y * kRowBytes]) << y;
    for (int x = 0; x < kSide; ++x) {
      const int i = y * kSide + x;
      ASSERT_EQ(image.colour[y * CursorImage::kMaxSide + x], (std::uint32_t(i % 251) << 24) | (0x00102030u + i));
    }
  }
  SetCursor(nullptr);
  DestroyCursor(cursor);
}

}  // namespace
