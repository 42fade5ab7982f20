#pragma once

// The emulated panel driven directly through its libusb-0.1 face, below the
// program's link, on instant timing.

#include <gmock/gmock.h>
#include <usb.h>

#include <cstring>
#include <vector>

#include "device/panel_protocol.h"
#include "panelsim.h"
#include "support/usb_library_answers.h"

using Bytes = std::vector<std::uint8_t>;


class PanelsimTest : public ::testing::Test {
 protected:
  PanelsimTest() {
    panelsim::setTiming(panelsim::Timing::Instant);
    panelsim::reset();
    panelsim::plug();
    usb_init();
    usb_find_busses();
    usb_find_devices();
    handle = usb_open(usb_get_busses()->devices);
    EXPECT_EQ(usb_claim_interface(handle, 0), 0);
  }
  ~PanelsimTest() override {
    EXPECT_THAT(panelsim::takeViolations(), ::testing::IsEmpty()) << "violations no test took";
    usb_close(handle);
    panelsim::reset();
  }

  // A wrapper as the protocol wants it: CB[7..8] the low 16 bits of an
  // upload's length, EA 60 for a status query, 0 for an update.
  static Bytes wrapper(std::uint8_t opcode, std::uint8_t code, std::uint32_t address,
                       std::uint32_t length, std::uint8_t flags = 0) {
    panel::CommandBlockWrapper cbw{};
    panel::putLe32(cbw.signature, panel::kCbwSignature);
    panel::putLe32(cbw.tag, panel::kCbwTag);
    panel::putLe32(cbw.dataTransferLength, length);
    cbw.flags = flags;
    cbw.commandBlockLength = panel::kCommandBlockLength;
    cbw.cb[0] = opcode;
    cbw.cb[1] = code;
    panel::putBe32(cbw.cb + 2, address);
    const bool upload = opcode == 0xE8 && (code == 1 || code == 3);
    panel::putBe16(cbw.cb + 7, opcode == 0xEA ? 0xEA60 : upload ? std::uint16_t(length) : 0);
    Bytes b(sizeof cbw);
    std::memcpy(b.data(), &cbw, sizeof cbw);
    return b;
  }
  static Bytes statusQuery() { return wrapper(0xEA, 0, 0, 10, 0x80); }
  static Bytes update(std::uint8_t code, std::uint32_t address = panel::normalAddr) {
    return wrapper(0xE8, code, address, 0);
  }
  // `b` with byte `offset` set to `value`.
  static Bytes with(Bytes b, std::size_t offset, std::uint8_t value) {
    b[offset] = value;
    return b;
  }

  int write(const Bytes& b) {
    return usb_bulk_write(handle, 0x01, reinterpret_cast<const char*>(b.data()),
                          static_cast<int>(b.size()), 5000);
  }
  int read(Bytes& b) {
    return usb_bulk_read(handle, 0x81, reinterpret_cast<char*>(b.data()),
                         static_cast<int>(b.size()), 5000);
  }
  int readStatusWrapper() {
    Bytes csw(13);
    return read(csw);
  }

  // A whole status query: wrapper, reply and status wrapper.
  void query() {
    ASSERT_EQ(write(statusQuery()), 31);
    Bytes reply(10);
    ASSERT_EQ(read(reply), 10);
    ASSERT_EQ(readStatusWrapper(), 13);
  }
  // A whole update: wrapper, zero-length packet and status wrapper.
  void runUpdate(std::uint8_t code, std::uint32_t address = panel::normalAddr) {
    ASSERT_EQ(write(update(code, address)), 31);
    ASSERT_EQ(write(Bytes{}), 0);
    ASSERT_EQ(readStatusWrapper(), 13);
  }

  // Uploads one 1-bit frame to the live slot and shows it.
  void showFrame1bpp(const Bytes& frame) {
    for (std::uint32_t k = 0; k < 4; ++k) {
      ASSERT_EQ(write(wrapper(0xE8, 1, panel::normalAddr + k * 480000, 60000)), 31);
      ASSERT_EQ(write(Bytes(frame.begin() + k * 60000, frame.begin() + (k + 1) * 60000)), 60000);
      ASSERT_EQ(readStatusWrapper(), 13);
    }
    runUpdate(101);
  }

  usb_dev_handle* handle = nullptr;
};
