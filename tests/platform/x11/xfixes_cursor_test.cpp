// The pointer on a server without XFIXES, whose image it cannot tell: the
// frames go without it, and the log says so once, not at every frame.

#include <gtest/gtest.h>
#include <xcb/randr.h>

#include <cstdlib>

#include "capture/screen_capture.h"
#include "own_xvfb.h"
#include "platform/x11/randr_displays.h"
#include "platform/x11/shm_screen.h"
#include "support/sim_session.h"

namespace {

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(XfixesCursorTest, WithoutXfixesFramesGoWithoutThePointerAndTheLogSaysSoOnce) {
  OwnXvfb server({"-screen", "0", "800x600x24", "-noreset", "+extension", "RANDR", "-extension", "XFIXES"});
  ASSERT_FALSE(server.display().empty());
  {
    // The server names its monitors (atoms) once a client first asks for them.
    XcbConnection x(server.display().c_str());
    std::free(xcb_randr_get_monitors_reply(x.get(), xcb_randr_get_monitors(x.get(), x.root(), 1), nullptr));
  }
  SimSession session;
  Platform original = platform();
  Platform ports = platform();
  RandrDisplays displays(server.display().c_str());
  ShmScreen screen(server.display().c_str());
  ASSERT_TRUE(displays.ok()) << displays.error();
  ASSERT_TRUE(screen.ok()) << screen.error();
  ports.displays = &displays;
  ports.screen = &screen;
  installPlatform(&ports);
  constexpr int kFrames = 3;
  for (int frame = 0; frame < kFrames; ++frame) EXPECT_EQ(OV_CaptureMainScreen(800, 600), kOk) << frame;
  installPlatform(&original);

  const std::string log = session.log();
  EXPECT_EQ(count(log, "cannot get cursor info"), 0u);
  EXPECT_EQ(count(log, " Warnning: ShmScreen::currentCursor:the X server has no XFIXES, the pointer is not "
                       "drawn into the frames.\n"),
            1u);
}

}  // namespace
