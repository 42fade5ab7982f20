#pragma once

// What every display settings backend does (the rules Wine shows on an X
// screen that offers several sizes): the primary is attached and its current
// mode is one it lists; a dynamic change is not stored and the global apply
// returns to the stored mode; a change stored without reset waits for the
// global apply; a size it does not list is refused and changes nothing.

#include <gtest/gtest.h>

#include <string>

#include "platform/displays.h"

namespace displayscontract {

inline DisplayMode sized(std::uint32_t w, std::uint32_t h) {
  DisplayMode m;
  m.fields = DisplayMode::kPelsWidth | DisplayMode::kPelsHeight;
  m.pelsWidth = w;
  m.pelsHeight = h;
  return m;
}

inline bool findPrimary(DisplaySettings& d, DisplayDevice& out) {
  for (std::uint32_t i = 0; d.enumDevice(i, out); ++i) {
    if (out.primary) return true;
  }
  return false;
}

// The primary's name, its current mode and another listed size at least 800
// wide; a failure when there is none.
struct Primary {
  std::string name;
  DisplayMode current;
  DisplayMode other;
};

inline void findPrimaryAndAnotherSize(DisplaySettings& d, Primary& out) {
  DisplayDevice device;
  ASSERT_TRUE(findPrimary(d, device));
  out.name = device.name;
  ASSERT_TRUE(d.currentMode(out.name, out.current));
  DisplayMode mode;
  for (std::uint32_t i = 0; d.enumMode(out.name, i, mode) && i < 10000; ++i) {
    if (mode.pelsWidth != out.current.pelsWidth && mode.pelsWidth >= 800) {
      out.other = mode;
      return;
    }
  }
  FAIL() << "the primary offers a single size";
}

inline void expectSize(DisplaySettings& d, const std::string& primary, std::uint32_t w,
                       std::uint32_t h) {
  EXPECT_EQ(d.primarySize().width, static_cast<int>(w));
  EXPECT_EQ(d.primarySize().height, static_cast<int>(h));
  DisplayMode now;
  ASSERT_TRUE(d.currentMode(primary, now));
  EXPECT_EQ(now.pelsWidth, w);
  EXPECT_EQ(now.pelsHeight, h);
}

inline void expectThePrimaryListsItsCurrentMode(DisplaySettings& d, const std::string& unknownName) {
  DisplayDevice primary;
  ASSERT_TRUE(findPrimary(d, primary));
  EXPECT_TRUE(primary.attached);
  EXPECT_NE(primary.deviceString[0], '\0');
  DisplayMode current;
  ASSERT_TRUE(d.currentMode(primary.name, current));
  EXPECT_EQ(d.primarySize().width, static_cast<int>(current.pelsWidth));
  EXPECT_EQ(d.primarySize().height, static_cast<int>(current.pelsHeight));
  bool listed = false;
  DisplayMode mode;
  for (std::uint32_t i = 0; d.enumMode(primary.name, i, mode) && i < 10000; ++i) {
    listed |= mode.pelsWidth == current.pelsWidth && mode.pelsHeight == current.pelsHeight;
  }
  EXPECT_TRUE(listed);
  EXPECT_FALSE(d.currentMode(unknownName, mode));
}

inline void expectADynamicChangeIsUndoneByTheGlobalApply(DisplaySettings& d) {
  Primary p;
  ASSERT_NO_FATAL_FAILURE(findPrimaryAndAnotherSize(d, p));
  ASSERT_EQ(d.changePrimary(sized(p.other.pelsWidth, p.other.pelsHeight)), kDisplayChangeSuccessful);
  expectSize(d, p.name, p.other.pelsWidth, p.other.pelsHeight);
  EXPECT_EQ(d.applyStored(), kDisplayChangeSuccessful);
  expectSize(d, p.name, p.current.pelsWidth, p.current.pelsHeight);

  EXPECT_EQ(d.changePrimary(sized(12345, p.current.pelsHeight)), kDisplayChangeBadMode);
  expectSize(d, p.name, p.current.pelsWidth, p.current.pelsHeight);
}

inline void expectAStoredChangeWaitsForTheGlobalApply(DisplaySettings& d) {
  constexpr std::uint32_t kStore = kChangeUpdateRegistry | kChangeNoReset;
  Primary p;
  ASSERT_NO_FATAL_FAILURE(findPrimaryAndAnotherSize(d, p));
  ASSERT_EQ(d.changeDevice(p.name, sized(p.other.pelsWidth, p.other.pelsHeight), kStore),
            kDisplayChangeSuccessful);
  expectSize(d, p.name, p.current.pelsWidth, p.current.pelsHeight);
  ASSERT_EQ(d.applyStored(), kDisplayChangeSuccessful);
  expectSize(d, p.name, p.other.pelsWidth, p.other.pelsHeight);
  // Stored back, so that the display is left as it was found.
  ASSERT_EQ(d.changeDevice(p.name, sized(p.current.pelsWidth, p.current.pelsHeight), kStore),
            kDisplayChangeSuccessful);
  ASSERT_EQ(d.applyStored(), kDisplayChangeSuccessful);
  expectSize(d, p.name, p.current.pelsWidth, p.current.pelsHeight);
}

}  // namespace displayscontract
