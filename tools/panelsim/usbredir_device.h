#pragma once

// The emulated panel as a USB device over usbredir: QEMU's usb-redir device
// connects to it and the guest's kernel enumerates and drives it as it would
// the panel. Bulk transfers go to the same device core as the preloaded
// library's; a transfer the core lets time out is not answered until the host
// gives up on it, and with real timing each answer leaves when the panel's
// would have.

#include <usbredirparser.h>

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "panel_timing.h"

namespace panelsim {

class UsbRedirDevice {
 public:
  // `socket` is the connected stream; the device takes it over.
  explicit UsbRedirDevice(int socket);
  ~UsbRedirDevice();
  UsbRedirDevice(const UsbRedirDevice&) = delete;
  UsbRedirDevice& operator=(const UsbRedirDevice&) = delete;

  int socket() const { return socket_; }
  // Takes what the host sent; false once the connection has ended.
  bool receive();
  // Sends the answers that are due and what is buffered; false on a broken
  // connection.
  bool send();
  bool hasOutput();
  // When the next held-back answer is due (steady clock), if one is.
  std::optional<Nanoseconds> nextDue() const;

  // The panel plugged into the port (a fresh one, as after a power cycle),
  // or pulled out; false when it already was.
  bool plug();
  bool unplug();
  // Pulled out while the host's `n`th bulk OUT transfer from now is in flight.
  void unplugAtOutTransfer(int n) { unplugCountdown_ = n; }
  // Byte 0 of the next status reply; false with no panel plugged in.
  bool setStatus(std::uint8_t status);
  // Writes the transcript and picture held back.
  void flush();

 private:
  struct Answer {
    std::uint64_t id;
    usb_redir_bulk_packet_header header;
    std::vector<std::uint8_t> data;
    std::optional<Nanoseconds> due;  // none: held until the host cancels it
  };

  static UsbRedirDevice& of(void* priv) { return *static_cast<UsbRedirDevice*>(priv); }
  static int readSocket(void* priv, std::uint8_t* data, int count);
  static int writeSocket(void* priv, std::uint8_t* data, int count);
  static void log(void* priv, int level, const char* message);
  static void hello(void* priv, usb_redir_hello_header* header);
  static void reset(void* priv);
  static void setConfiguration(void* priv, std::uint64_t id, usb_redir_set_configuration_header* h);
  static void getConfiguration(void* priv, std::uint64_t id);
  static void setAltSetting(void* priv, std::uint64_t id, usb_redir_set_alt_setting_header* h);
  static void getAltSetting(void* priv, std::uint64_t id, usb_redir_get_alt_setting_header* h);
  static void cancel(void* priv, std::uint64_t id);
  static void control(void* priv, std::uint64_t id, usb_redir_control_packet_header* h,
                      std::uint8_t* data, int length);
  static void bulk(void* priv, std::uint64_t id, usb_redir_bulk_packet_header* h,
                   std::uint8_t* data, int length);

  void announce();
  void answerControl(std::uint64_t id, usb_redir_control_packet_header h, const std::uint8_t* data);
  void answerBulk(std::uint64_t id, usb_redir_bulk_packet_header h, const std::uint8_t* data,
                  int length);

  int socket_;
  usbredirparser* parser_ = nullptr;
  bool helloSeen_ = false;
  bool closed_ = false;
  int device_ = -1;  // the emulator's index of the panel plugged in, -1 none
  std::uint8_t configuration_ = 0;
  int unplugCountdown_ = 0;
  std::list<Answer> answers_;  // bulk answers not yet sent, in the order taken
};

}  // namespace panelsim
