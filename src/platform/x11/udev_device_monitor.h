#pragma once

// Arrival and removal of USB devices from udev's netlink monitor: the events
// udevd sends once its rules have run (the device node then has its access
// rights), or the kernel's own where no udevd runs. Every USB device is told;
// the core picks the panel by its ids. UI thread only.

#include <libudev.h>

#include "platform/x11/desktop_events.h"

class UdevDeviceMonitor : public DeviceMonitor {
 public:
  UdevDeviceMonitor() = default;
  ~UdevDeviceMonitor() override;
  UdevDeviceMonitor(const UdevDeviceMonitor&) = delete;
  UdevDeviceMonitor& operator=(const UdevDeviceMonitor&) = delete;

  // -1 while not watching.
  int fd() const override;
  void dispatch() override;
  // An empty handler stops watching.
  bool watch(const InterfaceClass& interfaceClass, Handler handler) override;

 private:
  void stop();

  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  InterfaceClass class_;
  Handler handler_;
};
