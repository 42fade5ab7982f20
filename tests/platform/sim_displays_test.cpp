// The sim follows the platform's rules for display changes.

#include "platform/sim/sim_displays.h"

#include <gtest/gtest.h>

#include "platform/contract/displays_contract.h"

namespace {

// Takes int sizes and casts them; only the width and height fields are marked as given.
DisplayMode sized(int w, int h) {
  DisplayMode m;
  m.fields = DisplayMode::kPelsWidth | DisplayMode::kPelsHeight;
  m.pelsWidth = static_cast<std::uint32_t>(w);
  m.pelsHeight = static_cast<std::uint32_t>(h);
  return m;
}

// Marks the position as given but sets only positionX, leaving positionY at the mode's default.
DisplayMode attachAt(int x, int w, int h) {
  DisplayMode m = sized(w, h);
  m.fields |= DisplayMode::kPosition;
  m.positionX = x;
  return m;
}

// Looks a device up by name; false both when it is detached and when no device has that name.
bool attached(SimDisplays& d, const std::string& name) {
  DisplayDevice dev;
  for (std::uint32_t i = 0; d.enumDevice(i, dev); ++i) {
    if (std::string_view(dev.name) == name) return dev.attached;
  }
  return false;
}

// A change stored without reset: it does not take effect until applyStored.
constexpr std::uint32_t kStore = kChangeUpdateRegistry | kChangeNoReset;

TEST(SimDisplays, StoredChangeTakesEffectAtTheGlobalApply) {
  SimDisplays d;
  // 0 is the success result here; the stored attach leaves the mirror detached until the global
  // apply.
  ASSERT_EQ(d.changeDevice(SimDisplays::kMirrorName, attachAt(1920, 800, 600), kStore), 0);
  EXPECT_FALSE(attached(d, SimDisplays::kMirrorName));
  ASSERT_EQ(d.applyStored(), 0);
  DisplayMode now;
  ASSERT_TRUE(d.currentMode(SimDisplays::kMirrorName, now));
  EXPECT_EQ(now.pelsWidth, 800u);
  EXPECT_EQ(now.positionX, 1920);
  EXPECT_EQ(now.bitsPerPel, 32u);  // depth 0 asked for none: the mode's own
  // The mirror's picture follows the width of the applied mode.
  EXPECT_EQ(d.mirror().picture.width, 800);
}

TEST(SimDisplays, ZeroSizeDetaches) {
  SimDisplays d;
  // setSize attaches the mirror at 800 x 600 directly, without going through changeDevice.
  d.setSize(SimDisplays::kMirrorName, 800, 600);
  ASSERT_EQ(d.changeDevice(SimDisplays::kMirrorName, attachAt(0, 0, 0), kStore), 0);
  ASSERT_EQ(d.applyStored(), 0);
  DisplayMode now;
  EXPECT_FALSE(d.currentMode(SimDisplays::kMirrorName, now));
  EXPECT_FALSE(attached(d, SimDisplays::kMirrorName));
}

TEST(SimDisplays, DynamicPrimaryChangeIsNotStoredAndApplyReturnsToTheStoredMode) {
  SimDisplays d;
  // A change of the primary with no flags is dynamic, so the stored 1920-wide mode stays as it
  // was.
  ASSERT_EQ(d.changePrimary(sized(800, 600)), 0);
  EXPECT_EQ(d.primarySize().width, 800);
  EXPECT_EQ(d.primary().stored.mode.pelsWidth, 1920u);
  ASSERT_EQ(d.applyStored(), 0);
  EXPECT_EQ(d.primarySize().width, 1920);
  EXPECT_EQ(d.primarySize().height, 1080);
}

TEST(SimDisplays, RefusesModesTheDeviceDoesNotOfferAndBadFlags) {
  SimDisplays d;
  // 1366 x 768 is not among the sizes the sim primary offers.
  EXPECT_EQ(d.changePrimary(sized(1366, 768)), kDisplayChangeBadMode);
  // No reset is accepted only with a stored change, so the flag alone is refused.
  EXPECT_EQ(d.changeDevice(SimDisplays::kMirrorName, sized(800, 600), kChangeNoReset),
            kDisplayChangeBadFlags);
  EXPECT_EQ(d.changeDevice("DISPLAY9", sized(800, 600), 0), kDisplayChangeBadParam);
  EXPECT_EQ(d.primarySize().width, 1920);
  // From here on, every change to the mirror returns the given code.
  d.refuseChanges(SimDisplays::kMirrorName, kDisplayChangeFailed);
  EXPECT_EQ(d.changeDevice(SimDisplays::kMirrorName, attachAt(1920, 800, 600), kStore),
            kDisplayChangeFailed);
  // The four calls above were all refused, and each of them is in the log.
  EXPECT_EQ(d.changes().size(), 4u);
}

TEST(SimDisplays, ThePrimaryListsItsCurrentMode) {
  SimDisplays d;
  // "DISPLAY9" is a name that no sim device has.
  displayscontract::expectThePrimaryListsItsCurrentMode(d, "DISPLAY9");
}

TEST(SimDisplays, ADynamicChangeIsUndoneByTheGlobalApply) {
  SimDisplays d;
  displayscontract::expectADynamicChangeIsUndoneByTheGlobalApply(d);
}

TEST(SimDisplays, AStoredChangeWaitsForTheGlobalApply) {
  SimDisplays d;
  displayscontract::expectAStoredChangeWaitsForTheGlobalApply(d);
}

}  // namespace
