// The libusb-0.1 functions the panel link calls, answered by the emulator.

#include <usb.h>

#include <cerrno>
#include <cstring>

#include "device/panel_protocol.h"
#include "emulator.h"

struct usb_dev_handle {
  panelsim::PanelDevice* device;
  bool claimed;
  bool readOnly;  // opened on a node the user may only read
};

namespace {

// What usbfs answers every request on a handle opened read-only.
int refusedReadOnly() {
  errno = EPERM;
  return -EPERM;
}

panelsim::FaultCheck faultsOf(panelsim::Emulator& e) {
  return [&e](panelsim::Stage stage, int code) { return e.checkFault(stage, code); };
}

// One bulk transfer to `ep`, which must be `endpoint`, made by `move` under
// the lock; then its caller waits, without the lock, until it would have ended.
template <typename Move>
int bulkTransfer(usb_dev_handle* h, int ep, int endpoint, Move move) {
  int result = 0;
  panelsim::Nanoseconds due{};
  {
    panelsim::Locked e;
    panelsim::PanelDevice& d = *h->device;
    if (h->readOnly) return refusedReadOnly();
    if (!h->claimed) return d.plugged ? -EBUSY : -ENODEV;
    if (ep != endpoint) return -EINVAL;
    result = move(d, faultsOf(e.emu));
    e->publish(d);
    due = e->clock.dueForCaller();
  }
  panelsim::Timeline::waitUntil(due);
  return result;
}

}  // namespace

extern "C" {

void usb_init(void) {
  panelsim::Locked e;
  if (!e->configured) e->configureFromEnvironment();
}

int usb_find_busses(void) {
  panelsim::Locked e;
  if (e->busFound) return 0;
  e->busFound = true;
  std::strcpy(e->bus.dirname, "001");
  return 1;
}

int usb_find_devices(void) {
  panelsim::Locked e;
  struct usb_device* head = nullptr;
  struct usb_device* tail = nullptr;
  int count = 0;
  for (panelsim::PanelDevice* d : e->devices) {
    if (!d->plugged) continue;
    d->usb.bus = &e->bus;
    d->usb.prev = tail;
    d->usb.next = nullptr;
    (tail ? tail->next : head) = &d->usb;
    tail = &d->usb;
    ++count;
  }
  e->bus.devices = head;
  return count;
}

struct usb_bus* usb_get_busses(void) {
  panelsim::Locked e;
  return e->busFound ? &e->bus : nullptr;
}

usb_dev_handle* usb_open(struct usb_device* dev) {
  panelsim::Locked e;
  for (const auto& d : e->everPlugged) {
    if (&d->usb != dev) continue;
    // errno as libusb-0.1 leaves it: a device gone, a node the user may not read.
    if (!d->plugged || d->openRefused) {
      errno = d->plugged ? EACCES : ENXIO;
      return nullptr;
    }
    ++d->openHandles;
    // libusb-0.1 falls back to opening read-only a node it may not write.
    return new usb_dev_handle{d.get(), false, d->writeRefused};
  }
  return nullptr;
}

int usb_close(usb_dev_handle* h) {
  if (!h) return -EINVAL;
  {
    panelsim::Locked e;
    if (h->claimed) h->device->claimed = false;
    --h->device->openHandles;
    e->publish(*h->device, true);
  }
  delete h;
  return 0;
}

int usb_set_configuration(usb_dev_handle* h, int configuration) {
  panelsim::Locked e;
  if (h->readOnly) return refusedReadOnly();
  if (!h->device->plugged) return -ENODEV;
  if (h->device->configurationRefused || configuration != panel::kConfiguration) return -EIO;
  return 0;
}

int usb_claim_interface(usb_dev_handle* h, int interface) {
  panelsim::Locked e;
  panelsim::PanelDevice& d = *h->device;
  if (h->readOnly) return refusedReadOnly();
  if (!d.plugged) return -ENODEV;
  if (interface != panel::kInterface) return -EINVAL;
  if (d.heldElsewhere || (d.claimed && !h->claimed)) return -EBUSY;
  d.claimed = h->claimed = true;
  return 0;
}

int usb_release_interface(usb_dev_handle* h, int interface) {
  panelsim::Locked e;
  if (h->readOnly) return refusedReadOnly();
  if (interface != panel::kInterface || !h->claimed) return -EINVAL;
  h->claimed = h->device->claimed = false;
  return 0;
}

int usb_bulk_write(usb_dev_handle* h, int ep, const char* bytes, int size, int timeout) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes);
  return bulkTransfer(h, ep, panel::kEndpointOut,
                      [&](panelsim::PanelDevice& d, const panelsim::FaultCheck& faults) {
                        return d.write(data, size, timeout, faults);
                      });
}

int usb_bulk_read(usb_dev_handle* h, int ep, char* bytes, int size, int timeout) {
  auto* data = reinterpret_cast<std::uint8_t*>(bytes);
  return bulkTransfer(h, ep, panel::kEndpointIn,
                      [&](panelsim::PanelDevice& d, const panelsim::FaultCheck& faults) {
                        return d.read(data, size, timeout, faults);
                      });
}

char* usb_strerror(void) {
  static char text[] = "panelsim: transfer failed";
  return text;
}

}  // extern "C"
