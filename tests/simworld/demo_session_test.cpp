// The scripted session of kelvaro-driver on virtual time: it reaches the
// program only through its tray icon, and says so when the program never got
// there.

#include "simworld/demo_story.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <vector>

#include "app/veldspan_app.h"
#include "panelsim.h"
#include "panelview/png_gray.h"
#include "simworld/demo_desktop.h"
#include "support/session_fixture.h"

namespace {

class DemoSessionTest : public SessionTest {
 protected:
  DemoSessionTest() {
    std::vector<std::uint8_t> pixels(800 * 600, 128);
    panelview::writeGrayPng(path("Start.png"), pixels, 800, 600);
    panelview::writeGrayPng(path("Close.png"), pixels, 800, 600);
  }

  // Runs the program with the story around it, as kelvaro-driver does.
  void run() {
    story.schedule(panelsim::plug());
    CVeldspanApp app;
    app.InitInstance();
  }

  bool boxShown(const std::string& text) {
    const auto boxes = sim.ui.boxes();
    return std::any_of(boxes.begin(), boxes.end(), [&](const auto& b) { return b.text == text; });
  }

  std::mutex desktopLock;
  DemoDesktop desktop{sim.displays, desktopLock};
  DemoStory story{sim.windows, desktop, sim.clock, path("photo.png")};
};

TEST_F(DemoSessionTest, WithTheMarkerTheSessionRunsToItsExitThroughTheTrayIcon) {
  std::ofstream(path("installFlag")) << "";
  run();
  EXPECT_TRUE(story.finished());
  EXPECT_EQ(story.stoppedBecause(), "");
  EXPECT_EQ(sim.windows.menus().size(), 3u) << "extension, mirror, exit";
  EXPECT_TRUE(sim.windows.trayIcons().empty()) << "the exit removed it";
}

// A first start: the install dialog opens and nobody answers it. The story
// finds no tray icon, clicks nothing and stops, and the program ends.
TEST_F(DemoSessionTest, WithoutTheMarkerTheStoryStopsAndTheProgramEnds) {
  run();
  EXPECT_FALSE(story.finished());
  EXPECT_EQ(story.stoppedBecause(), "the program is not in the tray");
  EXPECT_TRUE(sim.windows.menus().empty());
  EXPECT_TRUE(boxShown("安装Kelvaro 驱动失败!"));
  EXPECT_LT(sim.clock.monotonicMs(), 5000u) << "the rest of the story never ran";
}

}  // namespace
