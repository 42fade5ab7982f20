#include "install/panel_access.h"

#include <usb.h>

#include <cerrno>

#include "device/panel_protocol.h"

namespace {

// errno of what the device refused, 0 when it opened and let its interface be
// claimed.
int tryPanel(struct usb_device* dev) {
  errno = 0;
  usb_dev_handle* h = usb_open(dev);
  if (!h) return errno;
  const int claimed = usb_claim_interface(h, panel::kInterface);
  if (claimed == 0) usb_release_interface(h, panel::kInterface);
  usb_close(h);
  return claimed < 0 ? -claimed : 0;
}

}  // namespace

PanelAccess panelAccessFrom(bool found, int error) {
  if (!found) return PanelAccess::Absent;
  // An interface another program holds was claimed through a writable node.
  if (error == 0 || error == EBUSY) return PanelAccess::Granted;
  return error == EACCES || error == EPERM ? PanelAccess::Refused : PanelAccess::Failed;
}

PanelAccess CheckPanelAccess(int& error) {
  usb_init();
  usb_find_busses();
  usb_find_devices();
  bool found = false;
  error = 0;
  for (struct usb_bus* bus = usb_get_busses(); bus; bus = bus->next) {
    for (struct usb_device* dev = bus->devices; dev; dev = dev->next) {
      if (dev->descriptor.idVendor != panel::kVendorId ||
          dev->descriptor.idProduct != panel::kProductId) {
        continue;
      }
      found = true;
      error = tryPanel(dev);
      if (panelAccessFrom(true, error) == PanelAccess::Granted) return PanelAccess::Granted;
    }
  }
  return panelAccessFrom(found, error);
}
