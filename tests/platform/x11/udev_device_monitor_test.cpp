#include "platform/x11/udev_device_monitor.h"

#include <gtest/gtest.h>

namespace {

constexpr InterfaceClass kUsbInterface{
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

// No device can be plugged in by a test: what is checked is that the monitor
// listens, and that dispatching with nothing pending returns at once.
TEST(UdevDeviceMonitorTest, ListensWhileWatching) {
  UdevDeviceMonitor monitor;
  EXPECT_EQ(monitor.fd(), -1);
  int told = 0;
  ASSERT_TRUE(monitor.watch(kUsbInterface, [&](WParam, const DeviceChangeRecord&) { ++told; }));
  EXPECT_GE(monitor.fd(), 0);
  monitor.dispatch();
  EXPECT_EQ(told, 0);
  ASSERT_TRUE(monitor.watch(kUsbInterface, {}));
  EXPECT_EQ(monitor.fd(), -1);
}

}  // namespace
