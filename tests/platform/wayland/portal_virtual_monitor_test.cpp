// The portal's virtual monitor asked of a real portal that does not make
// one (GNOME's of this release, in a session of scripts/with-mutter): the
// attach fails at once with the reason, in the log the portal's answer;
// nothing stays attached and no frames come.

#include "platform/wayland/portal_virtual_monitor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/sim_session.h"

namespace {

TEST(PortalVirtualMonitorTest, APortalWithoutVirtualMonitorsRefusesOneWithTheReason) {
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  if (!desktop || std::string(desktop) != "GNOME") GTEST_SKIP() << "no GNOME session (run under scripts/with-mutter)";
  ASSERT_FALSE(PortalVirtualMonitor::offered());
  SimSession session;  // the log
  PortalVirtualMonitor monitor("");
  EXPECT_FALSE(monitor.attach(800, 600));
  EXPECT_EQ(monitor.error(), "the portal made no virtual monitor");
  EXPECT_FALSE(monitor.attached());
  EXPECT_EQ(monitor.frames(), nullptr);
  EXPECT_TRUE(session.logged("ScreencastSource: the portal declined a virtual monitor.")) << session.log();
}

}  // namespace
