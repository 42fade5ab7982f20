// The outputs of a real GNOME session (scripts/with-mutter: mutter nested,
// its monitor listing 1920x1080, 1280x1024 and 800x600) changed through the displays
// port: the primary's mode there and back, read back from mutter itself
// (GetCurrentState through gdbus); a size the monitor does not list left to
// the program's fit; and the extension display, which GNOME's portal of this
// release does not make, greyed with the reason.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "platform/wayland/wayland_outputs.h"
#include "sized_mode.h"

namespace {

// The id of the primary's current mode as mutter reports it, e.g. "800x600@60.000".
std::string currentModeId() {
  FILE* pipe = popen("gdbus call --session --dest org.gnome.Mutter.DisplayConfig "
                     "--object-path /org/gnome/Mutter/DisplayConfig "
                     "--method org.gnome.Mutter.DisplayConfig.GetCurrentState", "r");
  if (!pipe) return {};
  std::string text;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, n);
  pclose(pipe);
  // A mode: ('id', width, height, rate, scale, [scales], {properties}).
  static const std::regex current(R"(\('([^']+)', \d+, \d+, [\d.]+, [\d.]+, \[[^\]]*\], \{[^}]*'is-current': <true>)");
  std::smatch m;
  return std::regex_search(text, m, current) ? m[1].str() : std::string();
}

class GnomeOutputsTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    if (!std::getenv("WAYLAND_DISPLAY") || !desktop || std::string(desktop) != "GNOME") {
      GTEST_SKIP() << "no GNOME session (run under scripts/with-mutter)";
    }
    ASSERT_TRUE(outputs_.ok()) << outputs_.error();
    ASSERT_EQ(currentModeId(), "1920x1080@50.000") << "the session's monitor as scripts/with-mutter starts it";
  }

  WaylandOutputs outputs_;
};

TEST_F(GnomeOutputsTest, ThePrimaryTakesAListedPanelSizeAndGoesBack) {
  DisplayDevice primary;
  ASSERT_TRUE(outputs_.enumDevice(0, primary));
  EXPECT_STREQ(primary.name, "LVDS1");
  EXPECT_TRUE(primary.primary);

  ASSERT_EQ(outputs_.changePrimary(sized(800, 600)), kDisplayChangeSuccessful);
  EXPECT_EQ(currentModeId(), "800x600@60.000");
  EXPECT_EQ(outputs_.primarySize().width, 800) << "the port reads what mutter set";

  // Back at the rate it was found at, not the highest of its size.
  ASSERT_EQ(outputs_.changePrimary(sized(1920, 1080)), kDisplayChangeSuccessful);
  EXPECT_EQ(currentModeId(), "1920x1080@50.000");
  EXPECT_EQ(outputs_.primarySize().width, 1920);
}

TEST_F(GnomeOutputsTest, ASizeTheMonitorDoesNotListIsLeftToTheFitOrRefused) {
  struct Case {
    std::uint32_t width;
    std::uint32_t height;
    DisplayChangeResult expected;
  };
  const Case cases[] = {
      {1600, 1200, kDisplayChangeSizeUnreachable},  // a panel size: the program fits the screen
      {1024, 768, kDisplayChangeFailed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outputs_.changePrimary(sized(c.width, c.height)), c.expected) << c.width << "x" << c.height;
    EXPECT_EQ(currentModeId(), "1920x1080@50.000");
  }
}

TEST_F(GnomeOutputsTest, TheListedSizesAreOffered) {
  // Not a panel size: offered only because the monitor lists it.
  bool listed = false;
  DisplayMode m;
  for (std::uint32_t i = 0; outputs_.enumMode("LVDS1", i, m); ++i) {
    listed = listed || (m.pelsWidth == 1280 && m.pelsHeight == 1024);
  }
  EXPECT_TRUE(listed);
}

TEST_F(GnomeOutputsTest, WithoutAVirtualMonitorTheExtensionIsGreyedWithTheReason) {
  EXPECT_NE(outputs_.extensionUnavailable(), "");
  EXPECT_NE(outputs_.extensionError().find("the desktop portal offers no virtual monitor"), std::string::npos)
      << outputs_.extensionError();
  DisplayDevice device;
  for (std::uint32_t i = 0; outputs_.enumDevice(i, device); ++i) EXPECT_STRNE(device.name, "KELVARO-1");
  EXPECT_NE(outputs_.changeDevice("KELVARO-1", sized(800, 600), kChangeUpdateRegistry), kDisplayChangeSuccessful);
}

}  // namespace
