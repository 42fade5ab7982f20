#include "panel_device.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "device/panel_protocol.h"
#include "panelview/frame_view.h"

namespace panelsim {
namespace {

constexpr int kCbwSize = sizeof(panel::CommandBlockWrapper);
constexpr int kCswSize = sizeof(panel::CommandStatusWrapper);
constexpr std::uint32_t kCswSignature = 0x53425355;  // "USBS"
constexpr std::uint32_t kFrameBytes1bpp = 240000;
constexpr std::uint32_t kFrameBytes4bpp = 960000;

bool isUpload(int code) { return code == panel::kCodeUpload1bpp || code == panel::kCodeUpload4bpp; }

bool isUpdate(int code) {
  switch (code) {
    case panel::kCodeFullRefresh: case panel::kCodeShow4bpp: case panel::kCodeShow1bpp:
    case panel::kCodeShowImage: case panel::kCodeRefreshA16: case panel::kCodeRefresh:
    case panel::kCodeEndDriving:
      return true;
    default:
      return false;
  }
}

bool isImageSlot(std::uint32_t a) { return a == panel::startImageAddr || a == panel::closeImageAddr; }

}  // namespace

PanelDevice::PanelDevice(std::uint16_t vendorId, std::uint16_t productId, int number) {
  std::snprintf(usb.filename, sizeof usb.filename, "%03d", number);
  usb.devnum = static_cast<std::uint8_t>(number);
  usb.descriptor.bLength = USB_DT_DEVICE_SIZE;
  usb.descriptor.bDescriptorType = USB_DT_DEVICE;
  usb.descriptor.idVendor = vendorId;
  usb.descriptor.idProduct = productId;
  usb.descriptor.bNumConfigurations = 1;
}

const std::uint8_t* PanelDevice::slot(std::uint32_t base) const {
  for (const Slot& s : slots_) {
    if (s.base == base) return s.bytes.data();
  }
  return nullptr;
}

std::uint8_t* PanelDevice::slotFor(std::uint32_t address, std::uint32_t length) {
  for (Slot& s : slots_) {
    const std::uint32_t offset = address - s.base;
    if (address >= s.base && offset <= panel::kSlotSize && length <= panel::kSlotSize - offset) {
      return s.bytes.data() + offset;
    }
  }
  return nullptr;
}

int PanelDevice::write(const std::uint8_t* bytes, int size, const FaultCheck& faults) {
  if (!plugged) return -ENODEV;
  const Stage stage = size == 0 ? Stage::Zlp : phase_ == Phase::DataOut ? Stage::Data : Stage::Cbw;
  const int code = stage == Stage::Cbw ? (size > 16 ? bytes[16] : -1) : current_.code;
  if (auto fault = faults(stage, code)) return injectWrite(*fault, stage, size);
  switch (stage) {
    case Stage::Zlp:
      // A zero-length packet in the middle of a data phase ends it short.
      if (phase_ == Phase::DataOut) finish(false);
      return 0;
    case Stage::Data:
      return writeData(bytes, size);
    default:
      return writeCommand(bytes, size);
  }
}

int PanelDevice::read(std::uint8_t* bytes, int size, const FaultCheck& faults) {
  if (!plugged) return -ENODEV;
  if (phase_ != Phase::DataIn && phase_ != Phase::Status) return -ETIMEDOUT;
  const Stage stage = phase_ == Phase::DataIn ? Stage::Reply : Stage::Csw;
  if (auto fault = faults(stage, current_.code)) return injectRead(*fault, stage, bytes, size);
  return stage == Stage::Reply ? readReply(bytes, size) : readStatus(bytes, size);
}

int PanelDevice::injectWrite(Fault fault, Stage stage, int size) {
  if (stage == Stage::Data && fault == Fault::Short) {
    current_.data += size / 2;
    ++current_.dataWrites;
  }
  if (phase_ == Phase::DataOut) finish(false);
  phase_ = Phase::Command;
  switch (fault) {
    case Fault::Short: return size / 2;
    case Fault::Fail: return -EIO;
    default: return -ETIMEDOUT;
  }
}

int PanelDevice::injectRead(Fault fault, Stage stage, std::uint8_t* bytes, int size) {
  switch (fault) {
    case Fault::Short: {
      int n = stage == Stage::Reply ? readReply(bytes, size) : readStatus(bytes, size);
      return n > 0 ? n / 2 : n;
    }
    case Fault::Missing:
      phase_ = stage == Stage::Reply ? Phase::Status : Phase::Command;
      return -ETIMEDOUT;
    case Fault::Fail:
      phase_ = Phase::Command;
      return -EIO;
    default:
      phase_ = Phase::Command;
      return -ETIMEDOUT;
  }
}

bool PanelDevice::accept(const std::uint8_t* bytes, int size) {
  std::memcpy(current_.wrapper.data(), bytes, size < kCbwSize ? size : kCbwSize);
  if (size != kCbwSize) return false;
  panel::CommandBlockWrapper cbw;
  std::memcpy(&cbw, bytes, kCbwSize);
  current_.opcode = cbw.cb[panel::kCbOpcode];
  current_.code = cbw.cb[panel::kCbCode];
  current_.address = panel::getBe32(cbw.cb + panel::kCbAddress);
  current_.length = panel::getLe32(cbw.dataTransferLength);
  std::memcpy(tag_, cbw.tag, sizeof tag_);
  if (panel::getLe32(cbw.signature) != panel::kCbwSignature || cbw.lun != 0 ||
      cbw.commandBlockLength != panel::kCommandBlockLength) {
    return false;
  }
  if (current_.opcode == panel::kOpStatus) {
    return cbw.flags == panel::kFlagsIn && current_.length == panel::kStatusReplyLength;
  }
  if (current_.opcode != panel::kOpWrite || cbw.flags != panel::kFlagsOut) return false;
  if (isUpload(current_.code)) {
    return current_.length > 0 && slotFor(current_.address, current_.length) != nullptr;
  }
  if (!isUpdate(current_.code) || current_.length != 0) return false;
  return current_.code == panel::kCodeShowImage ? isImageSlot(current_.address)
                                                : current_.address == panel::normalAddr;
}

int PanelDevice::writeCommand(const std::uint8_t* bytes, int size) {
  current_ = Command{};
  pending_ = true;
  if (!accept(bytes, size)) {
    finish(false);
    phase_ = Phase::Command;
    return -EPIPE;  // the panel stalls on a malformed wrapper
  }
  if (current_.opcode == panel::kOpStatus) {
    finish(true);
    phase_ = Phase::DataIn;
  } else if (isUpload(current_.code)) {
    staged_.clear();
    phase_ = Phase::DataOut;
  } else {
    carryOut();
    finish(true);
    phase_ = Phase::Status;
  }
  return size;
}

int PanelDevice::writeData(const std::uint8_t* bytes, int size) {
  const std::uint32_t remaining = current_.length - current_.data;
  if (static_cast<std::uint32_t>(size) > remaining) {
    finish(false);
    phase_ = Phase::Command;
    return -EPIPE;  // more data than announced
  }
  staged_.insert(staged_.end(), bytes, bytes + size);
  current_.data += static_cast<std::uint32_t>(size);
  ++current_.dataWrites;
  if (current_.data == current_.length) {
    std::memcpy(slotFor(current_.address, current_.length), staged_.data(), staged_.size());
    finish(true);
    phase_ = Phase::Status;
  }
  return size;
}

int PanelDevice::readReply(std::uint8_t* bytes, int size) {
  panel::StatusReply reply{};
  reply.status = pendingStatus;
  pendingStatus = 0;
  const int n = size < int(sizeof reply) ? size : int(sizeof reply);
  std::memcpy(bytes, &reply, static_cast<std::size_t>(n));
  phase_ = Phase::Status;
  return n;
}

int PanelDevice::readStatus(std::uint8_t* bytes, int size) {
  if (size < kCswSize) return -EOVERFLOW;
  panel::CommandStatusWrapper csw{};
  panel::putLe32(csw.signature, kCswSignature);
  std::memcpy(csw.tag, tag_, sizeof tag_);
  std::memcpy(bytes, &csw, kCswSize);
  phase_ = Phase::Command;
  return kCswSize;
}

void PanelDevice::finish(bool ok) {
  if (!pending_) return;
  current_.ok = ok;
  transcript.push_back(current_);
  pending_ = false;
}

void PanelDevice::carryOut() {
  switch (current_.code) {
    case panel::kCodeShow1bpp: show(panel::normalAddr, false); break;
    case panel::kCodeShow4bpp: show(panel::normalAddr, true); break;
    case panel::kCodeShowImage: show(current_.address, false); break;
    default: break;  // refreshes and end of driving change nothing shown
  }
}

void PanelDevice::show(std::uint32_t base, bool fourBit) {
  const std::uint8_t* s = slot(base);
  const std::uint32_t piece = (fourBit ? kFrameBytes4bpp : kFrameBytes1bpp) / panel::kBands;
  std::vector<std::uint8_t> frame(piece * panel::kBands);
  for (std::uint32_t k = 0; k < panel::kBands; ++k) {
    std::memcpy(frame.data() + k * piece, s + k * panel::kBandStride, piece);
  }
  shown = panelview::renderFrame(frame.data(), fourBit ? panelview::FrameFormat::Gray4
                                                       : panelview::FrameFormat::Mono1);
  ++shownCount;
}

}  // namespace panelsim
