/*
 * Drives the panel over libusb-0.1 bulk transfers. Each command sends a command wrapper, then any
 * data, then reads back a status wrapper. OV_OpenDevice stores the handle in the session, and
 * every command reads it from there and rewrites the session's data or status wrapper before
 * sending. A status wrapper that fails to arrive is remembered and drained before the next wrapper
 * goes out. Panel status bytes can toggle gray families and request refreshes.
 */
#include "device/device_link.h"

#include <usb.h>

#include <atomic>

#include "common/activity_report.h"
#include "common/session_state.h"
#include "log/log.h"
#include "platform/platform.h"

namespace {

constexpr int kCbwSize = sizeof(panel::CommandBlockWrapper);
constexpr int kCswSize = sizeof(panel::CommandStatusWrapper);

int writeOut(usb_dev_handle* h, const void* data, int size) {
  return usb_bulk_write(h, panel::kEndpointOut, static_cast<const char*>(data), size,
                        panel::kTransferTimeoutMs);
}

int readIn(usb_dev_handle* h, void* data, int size) {
  return usb_bulk_read(h, panel::kEndpointIn, static_cast<char*>(data), size,
                       panel::kTransferTimeoutMs);
}

// A status wrapper that did not come in time may come late. It is read
// before the next wrapper goes out: the panel takes one command at a time and
// refuses a wrapper while the previous status wrapper is unread.
std::atomic<bool> statusWrapperDue{false};

// Reads the status wrapper into the session's buffer; a short or failed read sets
// statusWrapperDue, so writeWrapper drains it before the next command.
bool readStatusWrapper(usb_dev_handle* h) {
  if (readIn(h, &session().cswBuffer, kCswSize) == kCswSize) return true;
  statusWrapperDue = true;
  return false;
}

bool readStatusWrapper(usb_dev_handle* h, const char* caller) {
  if (readStatusWrapper(h)) return true;
  LogError("%s:read BOT_CSW_LENGTH error\n", caller);
  return false;
}

int writeWrapper(usb_dev_handle* h, const panel::CommandBlockWrapper& cbw) {
  // exchange clears the flag before the drain read, and the drain's result is ignored, so a
  // wrapper that still does not come is not awaited again.
  if (statusWrapperDue.exchange(false)) readIn(h, &session().cswBuffer, kCswSize);
  return writeOut(h, &cbw, kCbwSize);
}

// Rewrites only the fields that vary per command; the signature, tag, flags and LUN stay as
// OV_InitCommandBlocks set them.
void setWriteCommand(std::uint32_t transferLength, std::uint8_t code, std::uint32_t address,
                     std::uint16_t cbLength) {
  panel::CommandBlockWrapper& cbw = session().dataCbw;
  panel::putLe32(cbw.dataTransferLength, transferLength);
  cbw.cb[panel::kCbOpcode] = panel::kOpWrite;
  cbw.cb[panel::kCbCode] = code;
  panel::putBe32(cbw.cb + panel::kCbAddress, address);
  panel::putBe16(cbw.cb + panel::kCbLength, cbLength);
}

// Walks every bus and device that usb_find_devices found; a matching device that fails to open is
// passed over for the next match.
usb_dev_handle* openFirstPanel() {
  for (usb_bus* bus = usb_get_busses(); bus; bus = bus->next) {
    for (struct usb_device* dev = bus->devices; dev; dev = dev->next) {
      if (dev->descriptor.idVendor != panel::kVendorId ||
          dev->descriptor.idProduct != panel::kProductId) {
        continue;
      }
      if (usb_dev_handle* h = usb_open(dev)) return h;
    }
  }
  return nullptr;
}

void activity() {
  session().idleState = 0;
  ReportActivity();
}

// From A5 (current or previous) it goes to A2, and from A2 to A5, each after a full refresh, and
// grayModePrev becomes kGrayNone. With neither mode, nothing is sent and 0 is returned.
ResultCode toggleA2() {
  SessionState& s = session();
  activity();
  if (s.grayMode == kGrayA5 || s.grayModePrev == kGrayA5) {
    ResultCode r = OV_update(panel::normalAddr, panel::kCodeFullRefresh);
    s.grayMode = kGrayA2;
    s.grayModePrev = kGrayNone;
    return r;
  }
  if (s.grayMode == kGrayA2 || s.grayModePrev == kGrayA2) {
    ResultCode r = OV_update(panel::normalAddr, panel::kCodeFullRefresh);
    s.grayMode = kGrayA5;
    s.grayModePrev = kGrayNone;
    return r;
  }
  return kOk;
}

// Swaps A16 in and out: entering saves the current mode in grayModePrev, and leaving restores it,
// so A5 then A16 then back gives A5. The switch happens even when the refresh fails.
ResultCode toggleA16() {
  SessionState& s = session();
  activity();
  ResultCode r = OV_update(panel::normalAddr, panel::kCodeFullRefresh);
  if (s.grayMode == kGrayA16) {
    s.grayMode = s.grayModePrev.load();
  } else {
    s.grayModePrev = s.grayMode.load();
    s.grayMode = kGrayA16;
  }
  return r;
}

}  // namespace

usb_dev_handle* OV_OpenDevice() {
  usb_init();
  usb_find_busses();
  usb_find_devices();
  usb_dev_handle* h = openFirstPanel();
  if (!h) return nullptr;
  UserInterface& ui = *platform().ui;
  if (usb_set_configuration(h, panel::kConfiguration) < 0) {
    usb_close(h);
    ui.messageBox(0, "打开USB接口后不能配置该接口!", "错误", MessageBoxKind::Ok);
    return nullptr;
  }
  if (usb_claim_interface(h, panel::kInterface) < 0) {
    usb_close(h);
    ui.messageBox(0, "请检查是否已经运行了程序，退出该程序后重新运行！", "错误", MessageBoxKind::Ok);
    return nullptr;
  }
  // A fresh handle owes no late status wrapper from an earlier one.
  statusWrapperDue = false;
  session().ov_usb_client = h;
  return h;
}

void OV_CloseDevice() {
  // exchange takes the handle out of the session first, so a second call finds nullptr and
  // returns.
  usb_dev_handle* h = session().ov_usb_client.exchange(nullptr);
  if (!h) return;
  usb_release_interface(h, panel::kInterface);
  usb_close(h);
}

ResultCode OV_SendToUsb(const std::uint8_t* data, std::uint32_t address, std::uint32_t length,
                        std::uint8_t code) {
  static constexpr const char* kName = "OV_SendToUsb";
  usb_dev_handle* h = session().ov_usb_client;
  if (!h) {
    LogError("%s:USB device is detached.\n", kName);
    return kErrUsbNotOpen;
  }
  setWriteCommand(length, code, address, static_cast<std::uint16_t>(length));
  // A piece the panel did not take whole must not count as sent: the caller
  // would record it as the panel's content and never send it again.
  if (writeWrapper(h, session().dataCbw) != kCbwSize) {
    LogError("%s:write BOT_CBW_SEND error\n", kName);
    return kErrUsbWrite;
  }
  // Each write carries exactly kWriteChunk bytes, so length must be a multiple of it. For length 3
  // * kWriteChunk the loop writes at offsets 0, kWriteChunk and 2 * kWriteChunk.
  for (std::uint32_t sent = 0; sent < length; sent += panel::kWriteChunk) {
    if (writeOut(h, data + sent, panel::kWriteChunk) != static_cast<int>(panel::kWriteChunk)) {
      LogError("%s:write data error\n", kName);
      return kErrUsbWrite;
    }
  }
  return readStatusWrapper(h, kName) ? kOk : kErrUsbStatusRead;
}

ResultCode OV_update(std::uint32_t address, std::uint8_t code) {
  static constexpr const char* kName = "OV_update";
  usb_dev_handle* h = session().ov_usb_client;
  if (!h) return kErrUsbNotOpen;
  setWriteCommand(0, code, address, 0);
  if (writeWrapper(h, session().dataCbw) != kCbwSize) {
    LogError("%s:write BOT_CBW_SEND error\n", kName);
    return kErrUsbWrite;
  }
  if (writeOut(h, nullptr, 0) != 0) {
    LogError("%s:write 0 error\n", kName);
    return kErrUsbWrite;
  }
  return readStatusWrapper(h, kName) ? kOk : kErrUsbStatusRead;
}

ResultCode QueryPanelStatus(std::uint8_t& status) {
  SessionState& s = session();
  status = 0;
  usb_dev_handle* h = s.ov_usb_client;
  if (!h) return kErrUsbNotOpen;
  if (!s.statusReply) return kErrAllocation;  // start-up goes on without buffers
  panel::CommandBlockWrapper& cbw = s.statusCbw;
  // The status wrapper is rebuilt in full on every query, with the reply length in place of the
  // write chunk and the status opcode.
  panel::putLe32(cbw.signature, panel::kCbwSignature);
  panel::putLe32(cbw.tag, panel::kCbwTag);
  panel::putLe32(cbw.dataTransferLength, panel::kStatusReplyLength);
  cbw.flags = panel::kFlagsIn;
  cbw.lun = 0;
  cbw.commandBlockLength = panel::kCommandBlockLength;
  cbw.cb[panel::kCbOpcode] = panel::kOpStatus;

  // A wrapper the panel did not take owes no reply and no status wrapper.
  if (writeWrapper(h, cbw) != kCbwSize) return kErrUsbWrite;
  const int replied = readIn(h, s.statusReply.get(), panel::kStatusReplyLength);
  // The status wrapper is read whether or not the reply came, so the panel is freed for the next
  // command; a miss sets the drain flag.
  const bool closed = readStatusWrapper(h);
  // A reply that did not arrive carries no event; the buffer still holds the
  // previous one, which must not be acted upon twice.
  if (replied >= 1) status = s.statusReply[0];
  // Success needs a full-length reply and a status wrapper. A 1-byte reply still yields a status
  // byte, but the call returns kErrUsbStatusRead.
  return replied == static_cast<int>(panel::kStatusReplyLength) && closed ? kOk : kErrUsbStatusRead;
}

ResultCode ActOnPanelStatus(std::uint8_t status) {
  SessionState& s = session();
  ResultCode result = kOk;
  // The masked bits select at most one gray toggle. The refresh bit is tested separately, so one
  // byte can both toggle and refresh, and the refresh code follows the mode after the toggle.
  switch (status & panel::kStatusModeMask) {
    case panel::kStatusToggleA2: result = toggleA2(); break;
    case panel::kStatusToggleA16: result = toggleA16(); break;
    default: break;
  }
  if (status & panel::kStatusRefresh) {
    activity();
    const std::uint8_t code = s.grayMode == kGrayA16 ? panel::kCodeRefreshA16 : panel::kCodeRefresh;
    result = OV_update(panel::normalAddr, code);
  }
  return result;
}

ResultCode OV_CheckClientStatus() {
  static constexpr const char* kName = "OV_CheckClientStatus";
  if (!session().ov_usb_client) {
    LogError("%s:USB device is not open or detached.\n", kName);
    return kErrUsbNotOpen;
  }
  std::uint8_t status = 0;
  // The worker goes on whatever the query's transfers gave; a reply that did
  // arrive is acted upon.
  const ResultCode asked = QueryPanelStatus(status);
  // Only a missing reply buffer stops here. Other query failures fall through to ActOnPanelStatus
  // with whatever status byte arrived, or 0 when none did.
  if (asked == kErrAllocation) return asked;
  const ResultCode result = ActOnPanelStatus(status);
  if (result != kOk) LogError("%s:USB update failure.\n", kName);
  return result;
}
