/*
 * Connects a usbredir stream to the emulator's panel device. The constructor registers static
 * callbacks on the parser, with priv pointing back at this object, and the caller's receive and
 * send drive reading and writing. Control requests are answered at once from the descriptor
 * tables; bulk transfers go to the shared PanelDevice under the emulator lock, and their answers
 * wait in answers_ until send finds them due, or until the host cancels one the core let time out.
 * The connect announcement is sent only once the host's hello has arrived and a panel is plugged
 * in, whichever comes last.
 */
#include "usbredir_device.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "device/panel_protocol.h"
#include "emulator.h"
#include "usb_descriptors.h"

namespace panelsim {
namespace {

constexpr char kVersion[] = "panelsim-usbredir";
constexpr std::uint8_t kTypeInvalid = 255;
constexpr std::uint8_t kRequestGetStatus = 0;
constexpr std::uint8_t kRequestClearFeature = 1;
constexpr std::uint8_t kRequestGetDescriptor = 6;
constexpr std::uint8_t kRequestTypeIn = 0x80;
constexpr std::uint8_t kRecipientMask = 0x1F;
constexpr std::uint8_t kRecipientDevice = 0;
constexpr std::uint8_t kRecipientEndpoint = 2;
constexpr std::uint16_t kFeatureEndpointHalt = 0;
constexpr std::uint8_t kStatusSelfPowered = 1;

// usbredir keeps the endpoints of both directions in one table: OUT 0-15, IN 16-31.
int endpointIndex(int address) { return ((address & 0x80) >> 3) | (address & 0x0F); }

// The same steady clock main reads for its poll time-out, so due times compare directly with it.
Nanoseconds steadyNow() {
  return std::chrono::duration_cast<Nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

// With the 32-bit bulk length capability the length is split over two fields: length_high 1 and
// length 0 mean 65536 bytes.
std::uint32_t bulkLength(const usb_redir_bulk_packet_header& h) {
  return (std::uint32_t{h.length_high} << 16) | h.length;
}

// How the bus shows what the device core answered a transfer with. A time-out
// is no answer at all: the host cancels the transfer when it stops waiting.
std::optional<std::uint8_t> busStatus(int result) {
  // A non-negative result is a count of bytes moved; failures come as negated errno values.
  if (result >= 0) return usb_redir_success;
  switch (-result) {
    case EPIPE: return usb_redir_stall;
    case EOVERFLOW: return usb_redir_babble;
    case ETIMEDOUT: return std::nullopt;
    default: return usb_redir_ioerror;
  }
}

// The lambda keeps a reference to the emulator; answerBulk only uses it inside its Locked scope.
FaultCheck faultsOf(Emulator& e) {
  return [&e](Stage stage, int code) { return e.checkFault(stage, code); };
}

}  // namespace

UsbRedirDevice::UsbRedirDevice(int socket) : socket_(socket), parser_(usbredirparser_create()) {
  {
    Locked e;
    // The environment is read once per emulator; when it starts with a panel, index 0 is taken as
    // the one plugged in.
    if (!e->configured) e->configureFromEnvironment();
    if (!e->devices.empty()) device_ = 0;
  }
  usbredirparser* p = parser_;
  // priv is how each static callback finds this object again through of().
  p->priv = this;
  p->log_func = log;
  p->read_func = readSocket;
  p->write_func = writeSocket;
  p->hello_func = hello;
  p->reset_func = reset;
  p->set_configuration_func = setConfiguration;
  p->get_configuration_func = getConfiguration;
  p->set_alt_setting_func = setAltSetting;
  p->get_alt_setting_func = getAltSetting;
  p->cancel_data_packet_func = cancel;
  p->control_packet_func = control;
  p->bulk_packet_func = bulk;
  p->device_disconnect_ack_func = [](void*) {};
  std::uint32_t caps[USB_REDIR_CAPS_SIZE] = {};
  // The 32-bit bulk length capability is what lets answerBulk read and write length_high.
  for (int cap : {usb_redir_cap_connect_device_version, usb_redir_cap_device_disconnect_ack,
                  usb_redir_cap_ep_info_max_packet_size, usb_redir_cap_64bits_ids,
                  usb_redir_cap_32bits_bulk_length}) {
    usbredirparser_caps_set_cap(caps, cap);
  }
  // The usb_host flag puts this parser on the side that has the device, the side QEMU's usb-redir
  // connects to.
  usbredirparser_init(p, kVersion, caps, USB_REDIR_CAPS_SIZE, usbredirparser_fl_usb_host);
}

UsbRedirDevice::~UsbRedirDevice() {
  // The socket taken over in the constructor is closed here, after the parser that writes to it is
  // gone.
  usbredirparser_destroy(parser_);
  close(socket_);
}

bool UsbRedirDevice::receive() {
  // readSocket also sets closed_ on end of stream, so both paths end the connection.
  if (usbredirparser_do_read(parser_) == usbredirparser_read_io_error) closed_ = true;
  return !closed_;
}

bool UsbRedirDevice::send() {
  const Nanoseconds now = steadyNow();
  // Due answers are queued to the parser before the write loop flushes, in the order the transfers
  // came; answers with no due time stay until cancelled.
  for (auto it = answers_.begin(); it != answers_.end();) {
    if (it->due && *it->due <= now) {
      usbredirparser_send_bulk_packet(parser_, it->id, &it->header, it->data.data(),
                                      static_cast<int>(it->data.size()));
      it = answers_.erase(it);
    } else {
      ++it;
    }
  }
  while (!closed_ && usbredirparser_has_data_to_write(parser_)) {
    if (usbredirparser_do_write(parser_) == usbredirparser_write_io_error) closed_ = true;
  }
  return !closed_;
}

bool UsbRedirDevice::hasOutput() { return usbredirparser_has_data_to_write(parser_) != 0; }

// Held answers have no due time and are left out; with none due the result is empty and main waits
// without a time-out.
std::optional<Nanoseconds> UsbRedirDevice::nextDue() const {
  std::optional<Nanoseconds> next;
  for (const Answer& a : answers_) {
    if (a.due && (!next || *a.due < *next)) next = a.due;
  }
  return next;
}

int UsbRedirDevice::readSocket(void* priv, std::uint8_t* data, int count) {
  const ssize_t n = read(of(priv).socket_, data, static_cast<std::size_t>(count));
  if (n > 0) return static_cast<int>(n);
  // The socket is non-blocking, so 0 here tells the parser there is nothing to read yet; end of
  // stream and other errors end the connection.
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  of(priv).closed_ = true;
  return -1;
}

int UsbRedirDevice::writeSocket(void* priv, std::uint8_t* data, int count) {
  const ssize_t n = write(of(priv).socket_, data, static_cast<std::size_t>(count));
  if (n >= 0) return static_cast<int>(n);
  // A failed write is reported to the parser, and send marks the connection closed when do_write
  // returns its error.
  return errno == EAGAIN || errno == EINTR ? 0 : -1;
}

void UsbRedirDevice::log(void*, int level, const char* message) {
  // Lower levels are the more severe, so only warnings and worse reach stderr.
  if (level <= usbredirparser_warning) std::fprintf(stderr, "panelsim-usbredir: %s\n", message);
}

void UsbRedirDevice::hello(void* priv, usb_redir_hello_header*) {
  UsbRedirDevice& self = of(priv);
  self.helloSeen_ = true;
  // Without a panel the announcement waits for plug().
  if (self.device_ >= 0) self.announce();
}

// What the host needs before it enumerates the device: its interface, its
// endpoints and then the connection itself.
void UsbRedirDevice::announce() {
  usb_redir_interface_info_header interfaces{};
  interfaces.interface_count = 1;
  interfaces.interface[0] = panel::kInterface;
  interfaces.interface_class[0] = kClassVendor;
  usbredirparser_send_interface_info(parser_, &interfaces);

  usb_redir_ep_info_header endpoints{};
  // Every slot starts invalid, so only the two control and two bulk slots set below exist for the
  // host.
  std::memset(endpoints.type, kTypeInvalid, sizeof endpoints.type);
  // Endpoint 0 in both directions: 0x00 is slot 0 and 0x80 is slot 16.
  for (int control : {0x00, 0x80}) {
    endpoints.type[endpointIndex(control)] = usb_redir_type_control;
    endpoints.max_packet_size[endpointIndex(control)] = kControlMaxPacket;
  }
  // A bulk address such as 0x81 lands in slot (0x80 >> 3) | 1, that is 17.
  for (int bulk : {panel::kEndpointOut, panel::kEndpointIn}) {
    endpoints.type[endpointIndex(bulk)] = usb_redir_type_bulk;
    endpoints.interface[endpointIndex(bulk)] = panel::kInterface;
    endpoints.max_packet_size[endpointIndex(bulk)] = kBulkMaxPacket;
  }
  usbredirparser_send_ep_info(parser_, &endpoints);

  usb_redir_device_connect_header connect{};
  connect.speed = usb_redir_speed_high;
  connect.vendor_id = panel::kVendorId;
  connect.product_id = panel::kProductId;
  // Taken from the device descriptor so that the connect message and GET_DESCRIPTOR report the
  // same version.
  connect.device_version_bcd = panelDeviceDescriptor(panel::kVendorId, panel::kProductId).bcdDevice;
  usbredirparser_send_device_connect(parser_, &connect);
}

bool UsbRedirDevice::plug() {
  if (device_ >= 0) return false;
  {
    Locked e;
    device_ = e->plug(panel::kVendorId, panel::kProductId);
  }
  // A fresh panel is unconfigured, and answerBulk serves no transfer until the host sets the
  // configuration again.
  configuration_ = 0;
  if (helloSeen_) announce();
  return true;
}

bool UsbRedirDevice::unplug() {
  if (device_ < 0) return false;
  {
    Locked e;
    PanelDevice& d = *e->device(device_);
    d.unplug();
    e->publish(d, true);
  }
  device_ = -1;
  // A countdown still running would otherwise fire on a later plugged panel.
  unplugCountdown_ = 0;
  answers_.clear();  // the host fails what it still waits for
  // Without a hello the host never saw a connect, so no disconnect is sent.
  if (helloSeen_) usbredirparser_send_device_disconnect(parser_);
  return true;
}

bool UsbRedirDevice::setStatus(std::uint8_t status) {
  Locked e;
  PanelDevice* d = e->device(device_);
  // False when the emulator has no device at device_, which includes when none is plugged in.
  if (d) d->pendingStatus = status;
  return d != nullptr;
}

void UsbRedirDevice::flush() {
  Locked e;
  if (PanelDevice* d = e->device(device_)) e->publish(*d, true);
}

// A bus reset only unconfigures; answers already queued are left as they are.
void UsbRedirDevice::reset(void* priv) { of(priv).configuration_ = 0; }

void UsbRedirDevice::setConfiguration(void* priv, std::uint64_t id,
                                      usb_redir_set_configuration_header* h) {
  UsbRedirDevice& self = of(priv);
  // The stall reports the configuration unchanged.
  usb_redir_configuration_status_header status{usb_redir_stall, self.configuration_};
  // Both 0, which unconfigures, and the panel's one configuration are accepted.
  if (h->configuration == 0 || h->configuration == panel::kConfiguration) {
    self.configuration_ = h->configuration;
    status = {usb_redir_success, self.configuration_};
  }
  usbredirparser_send_configuration_status(self.parser_, id, &status);
}

void UsbRedirDevice::getConfiguration(void* priv, std::uint64_t id) {
  UsbRedirDevice& self = of(priv);
  usb_redir_configuration_status_header status{usb_redir_success, self.configuration_};
  usbredirparser_send_configuration_status(self.parser_, id, &status);
}

void UsbRedirDevice::setAltSetting(void* priv, std::uint64_t id, usb_redir_set_alt_setting_header* h) {
  // The panel's interface has only alternate setting 0.
  const bool known = h->interface == panel::kInterface && h->alt == 0;
  usb_redir_alt_setting_status_header status{
      static_cast<std::uint8_t>(known ? usb_redir_success : usb_redir_stall), h->interface, 0};
  usbredirparser_send_alt_setting_status(of(priv).parser_, id, &status);
}

void UsbRedirDevice::getAltSetting(void* priv, std::uint64_t id, usb_redir_get_alt_setting_header* h) {
  const bool known = h->interface == panel::kInterface;
  usb_redir_alt_setting_status_header status{
      static_cast<std::uint8_t>(known ? usb_redir_success : usb_redir_stall), h->interface, 0};
  usbredirparser_send_alt_setting_status(of(priv).parser_, id, &status);
}

void UsbRedirDevice::cancel(void* priv, std::uint64_t id) {
  UsbRedirDevice& self = of(priv);
  // An answer still queued is replaced by a cancelled packet with no data; one already sent leaves
  // nothing to cancel and nothing is sent.
  for (auto it = self.answers_.begin(); it != self.answers_.end(); ++it) {
    if (it->id != id) continue;
    usb_redir_bulk_packet_header h = it->header;
    h.status = usb_redir_cancelled;
    h.length = h.length_high = 0;
    usbredirparser_send_bulk_packet(self.parser_, id, &h, nullptr, 0);
    // Erasing ends the search at once, so the erased iterator is never advanced.
    self.answers_.erase(it);
    return;
  }
}

void UsbRedirDevice::control(void* priv, std::uint64_t id, usb_redir_control_packet_header* h,
                             std::uint8_t* data, int) {
  of(priv).answerControl(id, *h, data);
  // The parser's buffer is freed right after answering, so the handler must not keep the pointer.
  usbredirparser_free_packet_data(of(priv).parser_, data);
}

// The standard requests the panel's controller answers; anything else stalls.
void UsbRedirDevice::answerControl(std::uint64_t id, usb_redir_control_packet_header h,
                                   const std::uint8_t*) {
  std::vector<std::uint8_t> reply;
  bool known = false;
  const int recipient = h.requesttype & kRecipientMask;
  if (h.requesttype & kRequestTypeIn) {
    if (h.request == kRequestGetDescriptor && recipient == kRecipientDevice) {
      // wValue holds the type in its high byte and the index in its low byte: 0x0200 asks for
      // configuration 0.
      reply = descriptorBytes(static_cast<std::uint8_t>(h.value >> 8),
                              static_cast<std::uint8_t>(h.value & 0xFF), panel::kVendorId,
                              panel::kProductId);
      known = !reply.empty();
    } else if (h.request == kRequestGetStatus) {
      // Two bytes: the device reports itself self-powered, and an interface or endpoint reports 0,
      // so no endpoint ever shows halted.
      reply = {static_cast<std::uint8_t>(recipient == kRecipientDevice ? kStatusSelfPowered : 0), 0};
      known = true;
    }
    // Cut to wLength: a host asking for the first 9 bytes of the 32-byte configuration gets 9.
    if (reply.size() > h.length) reply.resize(h.length);
  } else {
    // Of the requests without a data stage, only CLEAR_FEATURE(ENDPOINT_HALT) on an endpoint is
    // accepted, and it changes nothing.
    known = h.request == kRequestClearFeature && recipient == kRecipientEndpoint &&
            h.value == kFeatureEndpointHalt;
  }
  h.status = known ? usb_redir_success : usb_redir_stall;
  // A reply is filled only for a known request, so a stall always goes out without data.
  h.length = static_cast<std::uint16_t>(known ? reply.size() : 0);
  usbredirparser_send_control_packet(parser_, id, &h, reply.empty() ? nullptr : reply.data(),
                                     static_cast<int>(reply.size()));
}

void UsbRedirDevice::bulk(void* priv, std::uint64_t id, usb_redir_bulk_packet_header* h,
                          std::uint8_t* data, int length) {
  of(priv).answerBulk(id, *h, data, length);
  usbredirparser_free_packet_data(of(priv).parser_, data);
}

void UsbRedirDevice::answerBulk(std::uint64_t id, usb_redir_bulk_packet_header h,
                                const std::uint8_t* data, int length) {
  const bool out = (h.endpoint & 0x80) == 0;
  // unplugAtOutTransfer(1) makes the very next OUT transfer unplug the panel instead of being
  // served; that transfer gets no answer.
  if (out && unplugCountdown_ > 0 && --unplugCountdown_ == 0) {
    unplug();
    return;
  }
  // Due now unless the clock sets a later time, so without real timing the answer leaves on the
  // next send.
  Answer a{id, h, {}, steadyNow()};
  std::optional<std::uint8_t> status = usb_redir_inval;  // not an endpoint of the panel's
  int result = 0;
  {
    Locked e;
    PanelDevice* d = e->device(device_);
    const bool ours = h.endpoint == (out ? panel::kEndpointOut : panel::kEndpointIn);
    if (d && ours && configuration_ == panel::kConfiguration) {
      if (out) {
        result = d->write(data, length, 0, faultsOf(e.emu));
      } else {
        // An IN transfer reads up to the length the host asked for.
        a.data.resize(bulkLength(h));
        result = d->read(a.data.data(), static_cast<int>(a.data.size()), 0, faultsOf(e.emu));
      }
      e->publish(*d);
      status = busStatus(result);
      // Zero from the clock keeps the answer due now.
      if (const Nanoseconds due = e->clock.dueForCaller(); due != Nanoseconds::zero()) a.due = due;
    }
  }
  // A time-out leaves the answer without a due time, held until cancel() answers it as cancelled.
  if (!status) a.due.reset();
  a.header.status = status.value_or(usb_redir_success);
  const std::uint32_t moved = result > 0 ? static_cast<std::uint32_t>(result) : 0;
  // An OUT answer carries only the count of bytes written, an IN answer the bytes read.
  a.data.resize(out ? 0 : moved);
  // 70000 bytes moved give length 4464 and length_high 1.
  a.header.length = static_cast<std::uint16_t>(moved & 0xFFFF);
  a.header.length_high = static_cast<std::uint16_t>(moved >> 16);
  answers_.push_back(std::move(a));
}

}  // namespace panelsim
