/*
 * Puts the X display's displays and screen in place of the current platform's while the object
 * lives; its other ports are copied from that platform.
 */
#include "x11_ports.h"

X11Ports::X11Ports(ShmScreen::Changes changes)
    : screen_(nullptr, ShmScreen::Transfer::SharedMemoryWhereAvailable, changes),
      previous_(&platform()),
      ports_(platform()) {
  const ScreenSize primary = displays_.primarySize();
  // On any shortfall nothing is installed, so the destructor leaves the platform alone.
  if (!displays_.ok() || !screen_.ok() || primary.width < kWidth || primary.height < kHeight) return;
  ports_.displays = &displays_;
  ports_.screen = &screen_;
  installPlatform(&ports_);
  installed_ = true;
}

X11Ports::~X11Ports() {
  if (installed_) installPlatform(previous_);
}
