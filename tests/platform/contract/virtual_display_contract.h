#pragma once

// What every display-settings backend does with the virtual display ("USB
// Graphics Adapter") as the host program changes it: attached by a stored
// change that takes effect only at the global apply, resized at once with a
// reset, detached by a zero size; and the changes it refuses.

#include <gtest/gtest.h>

#include <string>

#include "displaycfg/display_devices.h"
#include "platform/contract/displays_contract.h"

namespace displayscontract {

inline constexpr std::uint32_t kStoreLater = kChangeUpdateRegistry | kChangeNoReset;
inline constexpr std::uint32_t kStoreNow = kChangeUpdateRegistry | kChangeGlobal | kChangeReset;

// The first device for which `match` holds; its name empty when none does.
template <class Match>
DisplayDevice deviceWhere(DisplaySettings& d, Match match) {
  DisplayDevice dev;
  for (std::uint32_t i = 0; d.enumDevice(i, dev); ++i) {
    if (match(dev)) return dev;
  }
  return {};
}

inline DisplayDevice primaryDevice(DisplaySettings& d) {
  return deviceWhere(d, [](const DisplayDevice& dev) { return dev.primary; });
}

inline DisplayDevice virtualDisplay(DisplaySettings& d) {
  return deviceWhere(d, [](const DisplayDevice& dev) { return IsMirrorDisplay(dev); });
}

// Attached, with its current place and size; false when detached.
inline bool placed(DisplaySettings& d, const std::string& name, DisplayMode& mode) {
  const DisplayDevice dev =
      deviceWhere(d, [&](const DisplayDevice& x) { return name == x.name; });
  return dev.attached && d.currentMode(name, mode);
}

// Starts and ends with the virtual display detached.
inline void expectTheVirtualDisplayAttachesAtTheGlobalApply(DisplaySettings& d) {
  const std::string name = virtualDisplay(d).name;
  ASSERT_FALSE(name.empty());
  const int primaryWidth = d.primarySize().width;
  DisplayMode mode;
  ASSERT_FALSE(placed(d, name, mode));

  DisplayMode attach = sized(800, 600);
  attach.fields |= DisplayMode::kPosition | DisplayMode::kBitsPerPel;
  attach.positionX = primaryWidth;
  ASSERT_EQ(d.changeDevice(name, attach, kStoreLater), kDisplayChangeSuccessful);
  EXPECT_FALSE(placed(d, name, mode)) << "a stored change waits for the global apply";
  ASSERT_EQ(d.applyStored(), kDisplayChangeSuccessful);
  ASSERT_TRUE(placed(d, name, mode));
  EXPECT_EQ(mode.positionX, primaryWidth);
  EXPECT_EQ(mode.positionY, 0);
  EXPECT_EQ(mode.pelsWidth, 800u);
  EXPECT_EQ(mode.pelsHeight, 600u);

  ASSERT_EQ(d.changeDevice(name, sized(1200, 1600), kStoreNow), kDisplayChangeSuccessful);
  ASSERT_TRUE(placed(d, name, mode));
  EXPECT_EQ(mode.positionX, primaryWidth) << "a resize keeps the place";
  EXPECT_EQ(mode.pelsWidth, 1200u);
  EXPECT_EQ(mode.pelsHeight, 1600u);
  EXPECT_EQ(d.applyStored(), kDisplayChangeSuccessful);
  EXPECT_TRUE(placed(d, name, mode)) << "the resize was stored";

  DisplayMode detach = sized(0, 0);
  detach.fields |= DisplayMode::kPosition | DisplayMode::kBitsPerPel | DisplayMode::kDisplayFlags |
                   DisplayMode::kDisplayFrequency;
  ASSERT_EQ(d.changeDevice(name, detach, kStoreLater), kDisplayChangeSuccessful);
  EXPECT_TRUE(placed(d, name, mode)) << "a stored detach waits for the global apply";
  ASSERT_EQ(d.applyStored(), kDisplayChangeSuccessful);
  EXPECT_FALSE(placed(d, name, mode));
  EXPECT_EQ(d.primarySize().width, primaryWidth);
}

inline void expectTheRefusals(DisplaySettings& d) {
  const std::string primary = primaryDevice(d).name;
  const std::string virt = virtualDisplay(d).name;
  const ScreenSize primarySize = d.primarySize();
  EXPECT_EQ(d.changeDevice("NO-SUCH-DEVICE", sized(800, 600), 0), kDisplayChangeBadParam);
  EXPECT_EQ(d.changeDevice(virt, sized(800, 600), kChangeNoReset), kDisplayChangeBadFlags)
      << "no reset is only for a stored change";
  EXPECT_EQ(d.changeDevice(virt, sized(1234, 567), kStoreNow), kDisplayChangeBadMode);
  EXPECT_EQ(d.changePrimary(sized(1234, 567)), kDisplayChangeBadMode);
  EXPECT_EQ(d.changeDevice(primary, sized(0, 0), kStoreNow), kDisplayChangeFailed)
      << "the primary cannot leave the desktop";
  EXPECT_EQ(d.applyStored(), kDisplayChangeSuccessful) << "a refused change is not stored";
  EXPECT_EQ(d.primarySize().width, primarySize.width);
  DisplayMode mode;
  EXPECT_FALSE(placed(d, virt, mode));
}

}  // namespace displayscontract
