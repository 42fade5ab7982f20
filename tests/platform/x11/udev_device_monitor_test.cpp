#include "platform/x11/udev_device_monitor.h"

#include <gtest/gtest.h>

namespace {

// No device can be plugged in by a test: what is checked is that the monitor
// listens, and that dispatching with nothing pending returns at once.
TEST(UdevDeviceMonitorTest, ListensWhileWatching) {
  UdevDeviceMonitor monitor;
  EXPECT_EQ(monitor.fd(), -1);
  int told = 0;
  ASSERT_TRUE(monitor.watch(InterfaceClass{}, [&](WParam, const DeviceChangeRecord&) { ++told; }));
  EXPECT_GE(monitor.fd(), 0);
  monitor.dispatch();
  EXPECT_EQ(told, 0);
  ASSERT_TRUE(monitor.watch(InterfaceClass{}, {}));
  EXPECT_EQ(monitor.fd(), -1);
}

}  // namespace
