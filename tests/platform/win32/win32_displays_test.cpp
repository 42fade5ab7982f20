#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "platform/win32/win32_displays.h"

namespace {

bool findPrimary(Win32Displays& displays, DisplayDevice& out) {
  for (std::uint32_t i = 0; displays.enumDevice(i, out); ++i) {
    if (out.primary) return true;
  }
  return false;
}

TEST(Win32Displays, EnumeratesThePrimaryAndItsModes) {
  Win32Displays displays;
  DisplayDevice primary;
  ASSERT_TRUE(findPrimary(displays, primary));
  EXPECT_STREQ(primary.name, "\\\\.\\DISPLAY1");
  EXPECT_TRUE(primary.attached);
  EXPECT_NE(primary.deviceString[0], '\0');

  DisplayMode current;
  ASSERT_TRUE(displays.currentMode(primary.name, current));
  const ScreenSize size = displays.primarySize();
  EXPECT_EQ(current.pelsWidth, static_cast<std::uint32_t>(size.width));
  EXPECT_EQ(current.pelsHeight, static_cast<std::uint32_t>(size.height));
  EXPECT_EQ(size.width, GetSystemMetrics(SM_CXSCREEN));

  std::vector<DisplayMode> modes;
  DisplayMode mode;
  for (std::uint32_t i = 0; displays.enumMode(primary.name, i, mode) && i < 10000; ++i) modes.push_back(mode);
  ASSERT_FALSE(modes.empty());
  bool currentListed = false;
  for (const DisplayMode& m : modes) {
    currentListed |= m.pelsWidth == current.pelsWidth && m.pelsHeight == current.pelsHeight;
  }
  EXPECT_TRUE(currentListed);
  EXPECT_FALSE(displays.currentMode("\\\\.\\DISPLAY9", mode));
}

// A dynamic change of the primary to another listed size, and back through
// the stored mode: scripts/test-windows gives the X screen more sizes.
TEST(Win32Displays, ChangesThePrimaryAndReturnsToTheStoredMode) {
  Win32Displays displays;
  DisplayDevice primary;
  ASSERT_TRUE(findPrimary(displays, primary));
  DisplayMode current, mode, other;
  ASSERT_TRUE(displays.currentMode(primary.name, current));
  bool found = false;
  for (std::uint32_t i = 0; !found && displays.enumMode(primary.name, i, mode); ++i) {
    found = mode.pelsWidth != current.pelsWidth && mode.pelsWidth >= 800;
    if (found) other = mode;
  }
  ASSERT_TRUE(found) << "the display offers a single size";

  DisplayMode change;
  change.fields = DisplayMode::kPelsWidth | DisplayMode::kPelsHeight | DisplayMode::kBitsPerPel;
  change.pelsWidth = other.pelsWidth;
  change.pelsHeight = other.pelsHeight;
  change.bitsPerPel = 32;
  ASSERT_EQ(displays.changePrimary(change), kDisplayChangeSuccessful);
  EXPECT_EQ(displays.primarySize().width, static_cast<int>(other.pelsWidth));
  EXPECT_EQ(displays.primarySize().height, static_cast<int>(other.pelsHeight));
  DisplayMode now;
  ASSERT_TRUE(displays.currentMode(primary.name, now));
  EXPECT_EQ(now.pelsWidth, other.pelsWidth);
  EXPECT_EQ(displays.applyStored(), kDisplayChangeSuccessful);
  EXPECT_EQ(displays.primarySize().width, static_cast<int>(current.pelsWidth));
  EXPECT_EQ(displays.primarySize().height, static_cast<int>(current.pelsHeight));
  ASSERT_TRUE(displays.currentMode(primary.name, now));
  EXPECT_EQ(now.pelsWidth, current.pelsWidth);

  change.pelsWidth = 12345;
  EXPECT_EQ(displays.changePrimary(change), kDisplayChangeBadMode);
  EXPECT_EQ(displays.primarySize().width, static_cast<int>(current.pelsWidth));
}

}  // namespace
