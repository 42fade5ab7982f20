// Every frame asks for the display devices one index at a time; the outputs
// behind them are read from the server once, and again only after the server
// has told of a change. The reads are counted where the program makes them
// (the link wraps the request).

#include <gtest/gtest.h>
#include <xcb/randr.h>

#include <cstdlib>
#include <string>

#include "own_xvfb.h"
#include "platform/x11/randr_displays.h"

namespace {
int screenReads = 0;
}  // namespace

extern "C" {
xcb_randr_get_screen_resources_current_cookie_t __real_xcb_randr_get_screen_resources_current(
    xcb_connection_t* c, xcb_window_t window);

xcb_randr_get_screen_resources_current_cookie_t __wrap_xcb_randr_get_screen_resources_current(
    xcb_connection_t* c, xcb_window_t window) {
  ++screenReads;
  return __real_xcb_randr_get_screen_resources_current(c, window);
}
}  // extern "C"

namespace {

// What the capture asks of the displays for one frame.
void askAsAFrameDoes(RandrDisplays& displays) {
  DisplayDevice device;
  std::string primary;
  for (std::uint32_t i = 0; displays.enumDevice(i, device); ++i) {
    if (device.primary) primary = device.name;
  }
  DisplayMode mode;
  ASSERT_TRUE(displays.currentMode(primary, mode));
}

bool offers(RandrDisplays& displays, std::uint32_t width, std::uint32_t height) {
  DisplayMode mode;
  for (std::uint32_t i = 0; displays.enumMode("screen", i, mode); ++i) {
    if (mode.pelsWidth == width && mode.pelsHeight == height) return true;
  }
  return false;
}

TEST(RandrOutputReadsTest, TheOutputsAreReadAgainOnlyWhenTheServerToldOfAChange) {
  OwnXvfb server({"-screen", "0", "800x600x24", "-noreset", "+extension", "RANDR"});
  ASSERT_FALSE(server.display().empty());
  RandrDisplays displays(server.display().c_str());
  ASSERT_TRUE(displays.ok()) << displays.error();
  screenReads = 0;
  for (int frame = 0; frame < 3; ++frame) askAsAFrameDoes(displays);
  EXPECT_EQ(screenReads, 0) << "read when the displays were made";
  ASSERT_FALSE(offers(displays, 640, 480));

  // Another program gives the output a mode.
  const std::string xrandr = "DISPLAY=" + server.display() + " xrandr ";
  ASSERT_EQ(std::system((xrandr + "--newmode kelvaro-test 0 640 0 0 0 480 0 0 0").c_str()), 0);
  ASSERT_EQ(std::system((xrandr + "--addmode screen kelvaro-test").c_str()), 0);
  // Its notice is on the way once the server has answered anyone after it.
  XcbConnection other(server.display().c_str());
  std::free(xcb_get_input_focus_reply(other.get(), xcb_get_input_focus(other.get()), nullptr));

  EXPECT_TRUE(offers(displays, 640, 480));
  for (int frame = 0; frame < 3; ++frame) askAsAFrameDoes(displays);
  EXPECT_EQ(screenReads, 1);
}

}  // namespace
