// The extension capture reads the virtual display found by its exact
// description, wherever it stands in the enumeration.

#include "capture_fixture.h"

namespace {

TEST_F(CaptureTest, ExtCaptureTakesOnlyTheExactDescription) {
  const auto modes = displays.mirror().modes;
  displays.removeDevice(SimDisplays::kMirrorName);
  for (const char* lookAlike : {"usb graphics adapter", "USB Graphics Adapter 2"}) {
    const std::string name = std::string("X-") + lookAlike;
    displays.addDevice(name, lookAlike, false, modes);
    displays.setSize(name, 800, 600);
  }
  displays.addDevice(SimDisplays::kMirrorName, SimDisplays::kMirrorString, false, modes);
  displays.setSize(SimDisplays::kMirrorName, 800, 600);
  displays.paint(SimDisplays::kMirrorName, patternAt);
  ASSERT_EQ(OV_CaptureExtScreen(), kOk);
  EXPECT_EQ(pixel(800, 600, 10, 20), patternAt(10, 20));
  EXPECT_EQ(screen.calls().front(), "openDisplay DISPLAY2");
}

}  // namespace
