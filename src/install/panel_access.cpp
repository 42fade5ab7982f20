#include "install/panel_access.h"

#include <usb.h>

#include <cerrno>

#include "device/panel_protocol.h"

PanelAccess panelAccessFrom(bool found, bool opened, int openError) {
  if (!found) return PanelAccess::Absent;
  if (opened) return PanelAccess::Granted;
  return openError == EACCES || openError == EPERM ? PanelAccess::Refused : PanelAccess::Failed;
}

PanelAccess CheckPanelAccess(int& openError) {
  usb_init();
  usb_find_busses();
  usb_find_devices();
  bool found = false;
  openError = 0;
  for (struct usb_bus* bus = usb_get_busses(); bus; bus = bus->next) {
    for (struct usb_device* dev = bus->devices; dev; dev = dev->next) {
      if (dev->descriptor.idVendor != panel::kVendorId ||
          dev->descriptor.idProduct != panel::kProductId) {
        continue;
      }
      found = true;
      errno = 0;
      if (usb_dev_handle* h = usb_open(dev)) {
        usb_close(h);
        return PanelAccess::Granted;
      }
      openError = errno;
    }
  }
  return panelAccessFrom(found, false, openError);
}
