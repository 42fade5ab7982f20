// The libusb-0.1 functions the panel link calls, answered by the emulator.

#include <usb.h>

#include <algorithm>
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

#ifdef _WIN32
// libusb-win32 hands a transfer to its driver whole and reports a failed one
// as a negative error.
template <typename Move>
int carry(Move& move, panelsim::PanelDevice& d, const panelsim::FaultCheck& faults, int size) {
  return move(d, faults, 0, size);
}
#else
// Debian's libusb-0.1 over usbfs cuts a transfer into requests of at most
// this many bytes, each a transfer of its own for the device, and stops at
// the first that moves less than it asked.
constexpr int kRequestLimit = 16384;
// The kernel's xHCI driver tries a transfer that ends in a transaction error
// again, four times more, before it reports the error.
constexpr int kTransactionAttempts = 5;

template <typename Move>
int request(Move& move, panelsim::PanelDevice& d, const panelsim::FaultCheck& faults, int offset,
            int size) {
  int result = 0;
  for (int attempt = 0; attempt < kTransactionAttempts; ++attempt) {
    result = move(d, faults, offset, size);
    if (result != -EIO) break;
  }
  return result;
}

// A request that ended in a stall or an error still counts as done for the
// library: it returns the bytes moved so far. Only a time-out, or a request
// the kernel refuses (a device gone), comes back negative.
template <typename Move>
int carry(Move& move, panelsim::PanelDevice& d, const panelsim::FaultCheck& faults, int size) {
  int done = 0;
  do {
    const int asked = std::min(size - done, kRequestLimit);
    const int result = request(move, d, faults, done, asked);
    if (result == -EPIPE || result == -EIO || result == -EOVERFLOW) return done;
    if (result < 0) return result;
    done += result;
    if (result < asked) return done;
  } while (done < size);
  return done;
}
#endif

// One bulk transfer to `ep`, which must be `endpoint`, made by `move` under
// the lock, as the platform's libusb carries it; then its caller waits,
// without the lock, until it would have ended.
template <typename Move>
int bulkTransfer(usb_dev_handle* h, int ep, int endpoint, int size, Move move) {
  int result = 0;
  panelsim::Nanoseconds due{};
  {
    panelsim::Locked e;
    panelsim::PanelDevice& d = *h->device;
    if (h->readOnly) return refusedReadOnly();
    if (!h->claimed) return d.plugged ? -EBUSY : -ENODEV;
    if (ep != endpoint) return -EINVAL;
    if (size < 0) return -EINVAL;
    result = carry(move, d, faultsOf(e.emu), size);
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
  return bulkTransfer(h, ep, panel::kEndpointOut, size,
                      [&](panelsim::PanelDevice& d, const panelsim::FaultCheck& faults, int at, int n) {
                        return d.write(data + at, n, timeout, faults);
                      });
}

int usb_bulk_read(usb_dev_handle* h, int ep, char* bytes, int size, int timeout) {
  auto* data = reinterpret_cast<std::uint8_t*>(bytes);
  return bulkTransfer(h, ep, panel::kEndpointIn, size,
                      [&](panelsim::PanelDevice& d, const panelsim::FaultCheck& faults, int at, int n) {
                        return d.read(data + at, n, timeout, faults);
                      });
}

char* usb_strerror(void) {
  static char text[] = "panelsim: transfer failed";
  return text;
}

}  // extern "C"
