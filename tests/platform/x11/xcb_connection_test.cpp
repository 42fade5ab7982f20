#include "platform/x11/xcb_connection.h"

#include <gtest/gtest.h>

TEST(XcbConnectionTest, ReachesTheServerOfDisplay) {
  XcbConnection x;
  ASSERT_TRUE(x.ok()) << x.error();
  EXPECT_NE(x.root(), static_cast<xcb_window_t>(XCB_WINDOW_NONE));
  EXPECT_GT(x.screen()->width_in_pixels, 0);
}

TEST(XcbConnectionTest, AMissingServerIsOneClearError) {
  XcbConnection x(":4093");
  EXPECT_FALSE(x.ok());
  EXPECT_EQ(x.error(), "cannot open the X display :4093");
}
