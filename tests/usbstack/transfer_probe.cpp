// What the libusb-0.1 in use answers the panel's transfers with: a fixed
// sequence of bulk transfers, each printed with its result, so that the real
// stack and the emulated library can be run under the same faults and their
// answers compared line for line.
//
// usage: transfer_probe

#include <usb.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "device/panel_protocol.h"

namespace {

// Short enough to keep a run of many faults brief; a wrapper owed is there at once.
constexpr int kTimeoutMs = 1000;
constexpr std::uint32_t kPiece = 60000;

usb_dev_handle* openPanel() {
  usb_init();
  usb_find_busses();
  usb_find_devices();
  for (usb_bus* bus = usb_get_busses(); bus; bus = bus->next) {
    for (struct usb_device* dev = bus->devices; dev; dev = dev->next) {
      if (dev->descriptor.idVendor == panel::kVendorId && dev->descriptor.idProduct == panel::kProductId) {
        return usb_open(dev);
      }
    }
  }
  return nullptr;
}

panel::CommandBlockWrapper writeCommand(std::uint8_t code, std::uint32_t length) {
  panel::CommandBlockWrapper cbw{};
  panel::putLe32(cbw.signature, panel::kCbwSignature);
  panel::putLe32(cbw.tag, panel::kCbwTag);
  panel::putLe32(cbw.dataTransferLength, length);
  cbw.flags = panel::kFlagsOut;
  cbw.commandBlockLength = panel::kCommandBlockLength;
  cbw.cb[panel::kCbOpcode] = panel::kOpWrite;
  cbw.cb[panel::kCbCode] = code;
  panel::putBe32(cbw.cb + panel::kCbAddress, panel::normalAddr);
  panel::putBe16(cbw.cb + panel::kCbLength, static_cast<std::uint16_t>(length));
  return cbw;
}

void out(usb_dev_handle* h, const char* what, const void* bytes, int size) {
  const int r = usb_bulk_write(h, panel::kEndpointOut, static_cast<const char*>(bytes), size, kTimeoutMs);
  std::printf("%s: %d\n", what, r);
}

void in(usb_dev_handle* h, const char* what, int size) {
  std::vector<char> bytes(static_cast<std::size_t>(size));
  std::printf("%s: %d\n", what, usb_bulk_read(h, panel::kEndpointIn, bytes.data(), size, kTimeoutMs));
}

}  // namespace

int main(int argc, char**) {
  if (argc != 1) {
    std::fputs("usage: transfer_probe\n", stderr);
    return 2;
  }
  usb_dev_handle* h = openPanel();
  if (!h || usb_set_configuration(h, panel::kConfiguration) < 0 || usb_claim_interface(h, panel::kInterface) < 0) {
    std::fputs("transfer_probe: cannot open the panel\n", stderr);
    return 1;
  }
  const panel::CommandBlockWrapper update = writeCommand(panel::kCodeEndDriving, 0);
  out(h, "update wrapper", &update, sizeof update);
  out(h, "update zero-length packet", nullptr, 0);
  in(h, "update status wrapper", sizeof(panel::CommandStatusWrapper));
  const panel::CommandBlockWrapper upload = writeCommand(panel::kCodeUpload1bpp, kPiece);
  const std::vector<char> piece(kPiece, 0x55);
  out(h, "upload wrapper", &upload, sizeof upload);
  out(h, "upload data", piece.data(), static_cast<int>(piece.size()));
  in(h, "upload status wrapper", sizeof(panel::CommandStatusWrapper));
  out(h, "zero-length packet outside a command", nullptr, 0);
  out(h, "wrapper of 5 bytes", &update, 5);
  in(h, "read with nothing due", sizeof(panel::CommandStatusWrapper));
  usb_release_interface(h, panel::kInterface);
  usb_close(h);
  return 0;
}
