/*
 * Emulates one panel's side of a bulk-only command exchange. Each host write or read is sorted
 * into a stage by size and the current phase, offered to the fault check, then answered by a
 * handler that advances `phase_`; afterwards the transfer is charged time on the shared Timeline.
 * A command reaches the transcript through `finish()`: when its status wrapper is read, when it
 * stalls or aborts, or when a new wrapper arrives while it is in hand. Upload data is staged until
 * the announced length is complete, then copied into the slot holding its address, marking the
 * bands it touched. An update's zero-length packet copies the changed bands of its slot into the
 * shown frame and extends `busyUntil_` by its waveform, which a later status reply waits out.
 */
#include "panel_device.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "device/panel_protocol.h"
#include "panelview/frame_view.h"
#include "wrapper_check.h"

namespace panelsim {
namespace {

constexpr int kCbwSize = sizeof(panel::CommandBlockWrapper);
constexpr int kCswSize = sizeof(panel::CommandStatusWrapper);
constexpr std::uint32_t kCswSignature = 0x53425355;  // "USBS"
constexpr std::uint8_t kCswFailed = 1;
// Offset of the command code within the whole wrapper, so `answerWrite` can read the code from raw
// bytes before anything is decoded.
constexpr std::size_t kCodeOffset = offsetof(panel::CommandBlockWrapper, cb) + panel::kCbCode;
constexpr std::uint32_t kFrameBytes1bpp = 240000;
constexpr std::uint32_t kFrameBytes4bpp = 960000;

// Builds the head of a violation entry, e.g. code 101 at address 0x1000 gives "code 101 at 0x1000:
// " followed by the reason.
std::string violationLine(const Command& c) {
  char head[48];
  std::snprintf(head, sizeof head, "code %d at 0x%X: ", c.code, c.address);
  return head + c.violation;
}

// The fields of a wrapper as far as they came, for the transcript.
Command decode(const std::uint8_t* bytes, int size) {
  Command c;
  // Copies at most one wrapper's worth; bytes past a short write stay zero, so the fields decoded
  // from them read as zero.
  std::memcpy(c.wrapper.data(), bytes, static_cast<std::size_t>(size < kCbwSize ? size : kCbwSize));
  panel::CommandBlockWrapper cbw;
  // Decodes from the zero-padded copy, so a short write is never read past its end.
  std::memcpy(&cbw, c.wrapper.data(), kCbwSize);
  c.opcode = cbw.cb[panel::kCbOpcode];
  c.code = cbw.cb[panel::kCbCode];
  c.address = panel::getBe32(cbw.cb + panel::kCbAddress);
  c.length = panel::getLe32(cbw.dataTransferLength);
  return c;
}

}  // namespace

PanelDevice::PanelDevice(std::uint16_t vendorId, std::uint16_t productId, int number,
                         Timeline& clock)
    : clock_(clock) {
  // Device file name is the number in three digits, e.g. 7 gives "007"; `devnum` keeps only its
  // low 8 bits.
  std::snprintf(usb.filename, sizeof usb.filename, "%03d", number);
  usb.devnum = static_cast<std::uint8_t>(number);
  usb.descriptor.bLength = USB_DT_DEVICE_SIZE;
  usb.descriptor.bDescriptorType = USB_DT_DEVICE;
  usb.descriptor.idVendor = vendorId;
  usb.descriptor.idProduct = productId;
  usb.descriptor.bNumConfigurations = 1;
}

// Matches a slot's base exactly; any other address gives nullptr.
const std::uint8_t* PanelDevice::slot(std::uint32_t base) const {
  for (const Slot& s : slots_) {
    if (s.base == base) return s.bytes.data();
  }
  return nullptr;
}

std::uint8_t* PanelDevice::slotFor(std::uint32_t address) {
  for (Slot& s : slots_) {
    // The subtraction wraps for addresses below the base, which is why the next line also tests
    // `address >= s.base`.
    const std::uint32_t offset = address - s.base;
    if (address >= s.base && offset < panel::kSlotSize) return s.bytes.data() + offset;
  }
  return nullptr;
}

std::vector<Command> PanelDevice::commands() const {
  std::vector<Command> all = transcript.commands();
  // The command in hand is appended as it stands, so callers see it before its status wrapper ends
  // it.
  if (phase_ != Phase::Idle) all.push_back(current_);
  return all;
}

int PanelDevice::write(const std::uint8_t* bytes, int size, int timeoutMs, const FaultCheck& faults) {
  if (!plugged) return -ENODEV;
  if (size < 0) return -EINVAL;
  // An empty write is always a zero-length packet, even in the data phase, where `writeZlp` then
  // stalls it; data is taken only in `DataOut`.
  const Stage stage = size == 0 ? Stage::Zlp : phase_ == Phase::DataOut ? Stage::Data : Stage::Cbw;
  const int result = answerWrite(bytes, size, stage, faults);
  // Time is charged whatever the outcome, failures included.
  takeTime(stage, result, timeoutMs);
  return result;
}

int PanelDevice::answerWrite(const std::uint8_t* bytes, int size, Stage stage, const FaultCheck& faults) {
  // Code handed to the fault check: the command in hand's, or -1 when idle; a new wrapper's code
  // is read from its raw bytes, or -1 if the write is too short to hold it.
  int code = phase_ == Phase::Idle ? -1 : current_.code;
  if (stage == Stage::Cbw) code = size > int(kCodeOffset) ? bytes[kCodeOffset] : -1;
  if (auto fault = faults(stage, code)) return injectWrite(*fault, stage, bytes, size);
  switch (stage) {
    case Stage::Zlp: return writeZlp();
    case Stage::Data: return writeData(bytes, size);
    default: return writeCommand(bytes, size);
  }
}

int PanelDevice::read(std::uint8_t* bytes, int size, int timeoutMs, const FaultCheck& faults) {
  if (!plugged) return -ENODEV;
  if (size < 0) return -EINVAL;
  // Any read outside `ReplyIn` is treated as a status wrapper read, including one made while idle.
  const Stage stage = phase_ == Phase::ReplyIn ? Stage::Reply : Stage::Csw;
  // Returns without `takeTime`, because `replyReadyWithin` has already moved the clock by the
  // time-out; charging it again would count it twice.
  if (stage == Stage::Reply && !replyReadyWithin(timeoutMs)) return -ETIMEDOUT;
  const int result = answerRead(bytes, size, stage, faults);
  takeTime(stage, result, timeoutMs);
  return result;
}

// The panel answers a status query once its waveforms have ended. A read
// that gives up first leaves the reply due for the next one.
bool PanelDevice::replyReadyWithin(int timeoutMs) {
  const Nanoseconds limit = std::chrono::milliseconds(timeoutMs);
  // A time-out of 0 or less skips this test and waits for the panel. Example: 450 ms of waveform
  // left and a 100 ms time-out pass 100 ms and fail, leaving the phase in `ReplyIn`.
  if (timeoutMs > 0 && busyUntil_ - clock_.now() > limit) {
    clock_.pass(limit);
    return false;
  }
  // Moves the clock to the waveform's end if that is still ahead, and adds nothing.
  clock_.pass(Nanoseconds::zero(), busyUntil_);
  return true;
}

int PanelDevice::answerRead(std::uint8_t* bytes, int size, Stage stage, const FaultCheck& faults) {
  // These phases are answered before the fault check, so no rule can hit a read made in them.
  switch (phase_) {
    case Phase::Idle: return strayRead();
    case Phase::DataOut: return stall("read in the data phase");
    case Phase::AwaitZlp: return stall("status wrapper read before the zero-length packet");
    default: break;
  }
  if (auto fault = faults(stage, current_.code)) return injectRead(*fault, stage, bytes, size);
  return stage == Stage::Reply ? readReply(bytes, size) : readStatus(bytes, size);
}

// A wrapper, a stall or a failure takes a round trip, data its bytes' time,
// and a transfer that times out the caller's time-out (none for 0, which
// waits without end).
void PanelDevice::takeTime(Stage stage, int result, int timeoutMs) {
  // Data stages cost their moved bytes; an accepted zero-length packet moves 0 and costs nothing.
  // A 60000-byte data write costs 60000 * 1000000 / 28000 ns, about 2.14 ms.
  const bool data = stage == Stage::Data || stage == Stage::Reply || stage == Stage::Zlp;
  if (result == -ETIMEDOUT) {
    // A negative time-out is charged as 0.
    clock_.pass(std::chrono::milliseconds(std::max(timeoutMs, 0)));
  } else if (data && result >= 0) {
    clock_.pass(dataTime(static_cast<std::uint32_t>(result)));
  } else {
    clock_.pass(kPanelTiming.wrapperRoundTrip);
  }
}

void PanelDevice::unplug() {
  plugged = false;
  // Recorded without a violation, with `ok` as far as it got.
  if (phase_ != Phase::Idle) finish();
}

int PanelDevice::injectWrite(Fault fault, Stage stage, const std::uint8_t* bytes, int size) {
  // A short transfer reports half the bytes, e.g. 1000 gives 500.
  int moved = size / 2;
  if (stage == Stage::Cbw) {
    // A failed wrapper goes to the transcript on its own, leaving any command in hand and the
    // phase untouched.
    recordUnreceived(bytes, size);
  } else if (phase_ != Phase::Idle) {
    // A data write or zero-length packet that fails aborts the command in hand.
    if (stage == Stage::Data && fault == Fault::Short) {
      // The half is capped by what is still owed and counted as received before the command is
      // finished.
      const std::uint32_t remaining = current_.length - current_.data;
      moved = static_cast<int>(std::min(static_cast<std::uint32_t>(moved), remaining));
      current_.data += static_cast<std::uint32_t>(moved);
      ++current_.dataWrites;
    }
    finish();
  }
  switch (fault) {
    case Fault::Short: return moved;
    case Fault::Fail: return -EIO;
    case Fault::Stall: return -EPIPE;
    // Timeout, and the read-only faults if a rule names them for a write, all give a time-out.
    default: return -ETIMEDOUT;
  }
}

int PanelDevice::injectRead(Fault fault, Stage stage, std::uint8_t* bytes, int size) {
  switch (fault) {
    case Fault::Short: {
      // The read really happens, so the phase advances or the command finishes, but only half the
      // count is reported, e.g. 13 gives 6; errors such as -EOVERFLOW pass through.
      const int n = stage == Stage::Reply ? readReply(bytes, size) : readStatus(bytes, size);
      return n > 0 ? n / 2 : n;
    }
    case Fault::Missing:
      // A lost reply moves on to the status wrapper, which the next read then receives; a lost
      // status wrapper leaves the phase as it was.
      if (stage == Stage::Reply) phase_ = Phase::StatusIn;
      return -ETIMEDOUT;
    case Fault::FailedStatus:
      // At the reply stage this fault changes nothing.
      return stage == Stage::Csw ? readStatus(bytes, size, true) : readReply(bytes, size);
    default:
      // Every other fault ends the command here, with no violation recorded.
      finish();
      return fault == Fault::Fail ? -EIO : fault == Fault::Stall ? -EPIPE : -ETIMEDOUT;
  }
}

void PanelDevice::recordUnreceived(const std::uint8_t* bytes, int size) {
  Command c = decode(bytes, size);
  c.received = false;
  transcript.add(c);
}

// Why a wrapper cannot be taken now, or nullptr when it can.
const char* PanelDevice::unfinishedCommand() const {
  switch (phase_) {
    case Phase::AwaitZlp: return "wrapper before the zero-length packet of the previous update";
    case Phase::ReplyIn: return "wrapper while the previous status reply is unread";
    case Phase::StatusIn: return "wrapper while the previous status wrapper is unread";
    default: return nullptr;
  }
}

int PanelDevice::writeCommand(const std::uint8_t* bytes, int size) {
  const char* busy = unfinishedCommand();
  // The previous command is finished with no violation; the new wrapper is then refused with the
  // `busy` reason. `DataOut` never reaches here, because a non-empty write in that phase is taken
  // as data.
  if (phase_ != Phase::Idle) finish();  // the previous command stands as it is
  current_ = decode(bytes, size);
  const std::string violation = busy ? busy : wrapperViolation(bytes, size);
  if (!violation.empty()) return stall(violation);
  // The tag is kept only for accepted wrappers, to be echoed in the status wrapper.
  std::memcpy(tag_, bytes + offsetof(panel::CommandBlockWrapper, tag), sizeof tag_);
  if (current_.opcode == panel::kOpStatus) {
    current_.ok = true;
    phase_ = Phase::ReplyIn;
  } else if (isUploadCode(current_.code)) {
    staged_.clear();
    phase_ = Phase::DataOut;
  } else {
    phase_ = Phase::AwaitZlp;
  }
  return size;
}

int PanelDevice::writeData(const std::uint8_t* bytes, int size) {
  const std::uint32_t remaining = current_.length - current_.data;
  // An overrun stalls without storing any of the write's bytes.
  if (static_cast<std::uint32_t>(size) > remaining) return stall("more data than announced");
  staged_.insert(staged_.end(), bytes, bytes + size);
  current_.data += static_cast<std::uint32_t>(size);
  ++current_.dataWrites;
  if (current_.data == current_.length) {
    // Panel memory changes only once the announced length is complete; partial data stays in
    // `staged_`.
    std::memcpy(slotFor(current_.address), staged_.data(), staged_.size());
    noteWritten(current_.address, staged_.size());
    current_.ok = true;
    phase_ = Phase::StatusIn;
  }
  return size;
}

// An update is carried out when its zero-length packet arrives.
int PanelDevice::writeZlp() {
  switch (phase_) {
    case Phase::AwaitZlp:
      carryOut();
      // Waveforms queue: one starts at the later of now and the previous end. Busy until 300 ms,
      // now 100 ms, a 450 ms waveform gives 750 ms.
      busyUntil_ = std::max(busyUntil_, clock_.now()) + waveformOf(current_.code);
      current_.ok = true;
      phase_ = Phase::StatusIn;
      return 0;
    case Phase::DataOut:
      return stall("zero-length packet in the data phase");
    case Phase::Idle:
      // Blanked so the violation line and transcript entry read code 0 at 0x0.
      current_ = Command{};
      return stall("zero-length packet outside a command");
    default:
      return stall("zero-length packet while the status is unread");
  }
}

int PanelDevice::readReply(std::uint8_t* bytes, int size) {
  panel::StatusReply reply{};
  reply.status = pendingStatus;
  // The status is reported once, then cleared.
  pendingStatus = 0;
  const int n = size < int(sizeof reply) ? size : int(sizeof reply);
  std::memcpy(bytes, &reply, static_cast<std::size_t>(n));
  phase_ = Phase::StatusIn;
  return n;
}

int PanelDevice::readStatus(std::uint8_t* bytes, int size, bool reportFailure) {
  // A buffer too small for the status wrapper gets -EOVERFLOW and the command stays in hand, due
  // for the next read.
  if (size < kCswSize) return -EOVERFLOW;
  panel::CommandStatusWrapper csw{};
  panel::putLe32(csw.signature, kCswSignature);
  std::memcpy(csw.tag, tag_, sizeof tag_);
  csw.status = reportFailure ? kCswFailed : 0;
  std::memcpy(bytes, &csw, kCswSize);
  // Reading the status wrapper is what ends each accepted command.
  finish();
  return kCswSize;
}

// Nothing is due, so nothing comes before the time-out; the host read what no
// command owed it.
int PanelDevice::strayRead() {
  current_ = Command{};
  finish("read with no command in flight");
  return -ETIMEDOUT;
}

// The panel stalls the transfer: the command in hand ends here, refused.
int PanelDevice::stall(const std::string& violation) {
  finish(violation);
  return -EPIPE;
}

void PanelDevice::finish(const std::string& violation) {
  current_.violation = violation;
  // Only refused commands are added to `violations`; aborted or finished ones go only to the
  // transcript.
  if (!violation.empty()) violations.push_back(violationLine(current_));
  transcript.add(current_);
  phase_ = Phase::Idle;
}

void PanelDevice::carryOut() {
  switch (current_.code) {
    // The two frame updates show the normal slot, the image update shows the slot at its own
    // address, and other codes leave the frame as it is.
    case panel::kCodeShow1bpp: show(panel::normalAddr, false); break;
    case panel::kCodeShow4bpp: show(panel::normalAddr, true); break;
    case panel::kCodeShowImage: show(current_.address, false); break;
    default: break;  // refreshes and end of driving change nothing shown
  }
}

void PanelDevice::noteWritten(std::uint32_t address, std::size_t size) {
  for (Slot& s : slots_) {
    const std::uint32_t offset = address - s.base;
    // Empty writes are skipped, since `offset + size - 1` would underflow.
    if (address < s.base || offset >= panel::kSlotSize || size == 0) continue;
    // Marks every band from the one holding the first byte to the one holding the last. With
    // stride S, offset S-1 and size 2, bands 0 and 1 are marked.
    const std::uint32_t last = (offset + static_cast<std::uint32_t>(size) - 1) / panel::kBandStride;
    for (std::uint32_t k = offset / panel::kBandStride; k <= last; ++k) s.unshownBands |= 1u << k;
  }
}

void PanelDevice::show(std::uint32_t base, bool fourBit) {
  Slot* s = std::find_if(std::begin(slots_), std::end(slots_), [base](const Slot& x) { return x.base == base; });
  const std::uint32_t piece = (fourBit ? kFrameBytes4bpp : kFrameBytes1bpp) / panel::kBands;
  // When the same slot is shown again at the same depth, only bands written since then are copied;
  // otherwise every band is copied.
  const bool sameSource = !shownFrame_.empty() && shownBase_ == base && shownFourBit_ == fourBit;
  shownFrame_.resize(piece * panel::kBands);
  for (std::uint32_t k = 0; k < panel::kBands; ++k) {
    if (sameSource && !(s->unshownBands & (1u << k))) continue;
    // Each band contributes its first `piece` bytes, starting at its stride offset in the slot.
    std::memcpy(shownFrame_.data() + k * piece, s->bytes.data() + k * panel::kBandStride, piece);
  }
  // Clearing the marks lets the next update of this slot copy only newer writes.
  s->unshownBands = 0;
  shownBase_ = base;
  shownFourBit_ = fourBit;
  ++shownCount;
}

std::vector<std::uint8_t> PanelDevice::shownPicture() const {
  if (shownFrame_.empty()) return {};
  return panelview::renderFrame(shownFrame_.data(), shownFourBit_ ? panelview::FrameFormat::Gray4
                                                                  : panelview::FrameFormat::Mono1);
}

}  // namespace panelsim
