/*
 * Watches udev's netlink monitor for USB device additions and removals and hands each as a
 * device-change record to the handler. watch() restarts the monitor, filtered to usb/usb_device,
 * on udevd's events when its control socket exists and on the kernel's otherwise; dispatch()
 * drains every waiting event.
 */
#include "platform/x11/udev_device_monitor.h"

#include <unistd.h>

#include <cstring>

#include "platform/x11/usb_device_record.h"

namespace {

// Where udevd listens while it runs (libudev looks there too).
constexpr const char* kUdevdControl = "/run/udev/control";

}  // namespace

UdevDeviceMonitor::~UdevDeviceMonitor() { stop(); }

void UdevDeviceMonitor::stop() {
  // The unref calls return null, so stop() leaves both pointers null and may run again, as watch()
  // and the destructor do.
  monitor_ = udev_monitor_unref(monitor_);
  udev_ = udev_unref(udev_);
}

int UdevDeviceMonitor::fd() const { return monitor_ ? udev_monitor_get_fd(monitor_) : -1; }

bool UdevDeviceMonitor::watch(const InterfaceClass& interfaceClass, Handler handler) {
  stop();
  class_ = interfaceClass;
  handler_ = std::move(handler);
  if (!handler_) return true;
  const char* source = access(kUdevdControl, F_OK) == 0 ? "udev" : "kernel";
  udev_ = udev_new();
  monitor_ = udev_ ? udev_monitor_new_from_netlink(udev_, source) : nullptr;
  if (!monitor_ || udev_monitor_filter_add_match_subsystem_devtype(monitor_, "usb", "usb_device") < 0 ||
      udev_monitor_enable_receiving(monitor_) < 0) {
    stop();
    return false;
  }
  return true;
}

void UdevDeviceMonitor::dispatch() {
  // The socket does not block: this ends when it is drained.
  while (monitor_) {
    udev_device* device = udev_monitor_receive_device(monitor_);
    if (!device) return;
    const char* action = udev_device_get_action(device);
    // Actions other than add and remove, such as "change" or "bind", map to 0 and are dropped.
    const WParam event = !action                         ? 0
                         : std::strcmp(action, "add") == 0    ? kDeviceArrival
                         : std::strcmp(action, "remove") == 0 ? kDeviceRemoveComplete
                                                              : 0;
    DeviceChangeRecord record;
    const bool told = event && usbDeviceRecord(device, class_, record);
    udev_device_unref(device);
    if (told) {
      // The handler is copied first, so one that calls watch() and replaces handler_ does not
      // destroy the function that is running.
      const Handler handler = handler_;
      handler(event, record);
    }
  }
}
