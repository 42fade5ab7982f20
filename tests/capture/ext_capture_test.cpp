// The extension capture reads the virtual display found by its exact
// description, wherever it stands in the enumeration.

#include <string>
#include <vector>

#include "capture_fixture.h"

namespace {

// Two devices whose descriptions only resemble the mirror's come ahead of it in the enumeration,
// so any match looser than exact equality would pick one of them first.
TEST_F(CaptureTest, ExtCaptureTakesOnlyTheExactDescription) {
  // The mirror's modes are saved before it is removed, so the device re-added after the
  // look-alikes offers the same modes.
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
  std::vector<std::string> opened;
  for (const std::string& call : screen.calls()) {
    if (call.starts_with("openDisplay")) opened.push_back(call);
  }
  // Exactly one openDisplay call is expected, so the capture must not try each candidate in turn.
  EXPECT_EQ(opened, std::vector<std::string>{"openDisplay DISPLAY2"});
}

}  // namespace
