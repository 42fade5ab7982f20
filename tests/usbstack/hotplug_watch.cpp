// The program's own udev monitor on its own: prints each USB device arrival
// and removal it is told of, with the ids the core reads from the record's
// name, until SECONDS have passed. Where no udevd runs (the test machine) it
// listens to the kernel's events.
//
// usage: hotplug_watch SECONDS

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/vid_pid.h"
#include "platform/x11/udev_device_monitor.h"

// The USB device interface class, as the main window registers for it.
constexpr InterfaceClass kUsbDeviceInterface{
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

int main(int argc, char** argv) {
  const int seconds = argc == 2 ? std::atoi(argv[1]) : 0;
  if (seconds <= 0) {
    std::fputs("usage: hotplug_watch SECONDS\n", stderr);
    return 2;
  }
  UdevDeviceMonitor monitor;
  const bool watching = monitor.watch(kUsbDeviceInterface, [](WParam event, const DeviceChangeRecord& r) {
    VidPid ids;
    const bool parsed = ParseVidPid(r.name, ids);
    std::printf("%s %04x:%04x %s\n", event == kDeviceArrival ? "arrival" : "removal", parsed ? ids.vid : 0,
                parsed ? ids.pid : 0, r.name.c_str());
    std::fflush(stdout);
  });
  if (!watching) {
    std::fputs("hotplug_watch: no device events to be had\n", stderr);
    return 1;
  }
  std::puts("watching");
  std::fflush(stdout);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    pollfd fd{monitor.fd(), POLLIN, 0};
    if (poll(&fd, 1, 100) > 0) monitor.dispatch();
  }
  return 0;
}
