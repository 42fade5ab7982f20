/*
 * Checks the raw bytes of one command wrapper against every field the panel protocol fixes. It
 * returns an empty string when all rules hold, and otherwise a one-line description of the first
 * broken rule. wrapperViolation checks the size, header fields and reserved bytes, then dispatches
 * on the opcode. Status queries go to statusQueryViolation, and writes go to writeViolation, which
 * splits by command code into the upload and update checks. Each check returns at its first
 * failure, so a later rule is reached only when every earlier one holds, and no state is kept
 * between calls.
 */
#include "wrapper_check.h"

#include <cstdio>
#include <cstring>

#include "device/panel_protocol.h"

namespace panelsim {
namespace {

using panel::CommandBlockWrapper;

// A status query carries the size of one data write, EA 60, although only
// the 10-byte reply comes back.
constexpr std::uint16_t kStatusCbLength = panel::kWriteChunk;
// Command block bytes that carry nothing: CB[6] and CB[9..15].
constexpr std::size_t kReservedCb[] = {6, 9, 10, 11, 12, 13, 14, 15};

// These are the write codes that carry no data; updateViolation requires both length fields to be
// zero for every one of them.
bool isUpdateCode(int code) {
  switch (code) {
    case panel::kCodeFullRefresh: case panel::kCodeShow4bpp: case panel::kCodeShow1bpp:
    case panel::kCodeShowImage: case panel::kCodeRefreshA16: case panel::kCodeRefresh:
    case panel::kCodeEndDriving:
      return true;
    default:
      return false;
  }
}

bool isImageSlot(std::uint32_t a) {
  return a == panel::startImageAddr || a == panel::closeImageAddr;
}

// The slot that `address` lies in, or 0.
std::uint32_t slotOf(std::uint32_t address) {
  // Testing address - base only after address >= base holds avoids computing base + kSlotSize,
  // which could wrap near the top of the 32-bit range. Bases are tried in this order, so the first
  // slot that contains the address wins.
  for (std::uint32_t base : {panel::normalAddr, panel::startImageAddr, panel::closeImageAddr}) {
    if (address >= base && address - base < panel::kSlotSize) return base;
  }
  return 0;
}

// `text` must hold exactly one conversion that takes an unsigned value, and snprintf cuts the
// result at 95 characters.
std::string format(const char* text, unsigned value) {
  char line[96];
  std::snprintf(line, sizeof line, text, value);
  return line;
}

std::string statusQueryViolation(const CommandBlockWrapper& cbw) {
  if (cbw.flags != panel::kFlagsIn) return format("status query with flags 0x%02X", cbw.flags);
  // The wrapper's transfer length is little-endian, while the address and length fields inside the
  // command block are read big-endian.
  const std::uint32_t length = panel::getLe32(cbw.dataTransferLength);
  if (length != panel::kStatusReplyLength) {
    return format("status query announcing %u bytes", length);
  }
  const std::uint8_t code = cbw.cb[panel::kCbCode];
  if (code != 0) return format("status query with CB[1] = %u", code);
  if (panel::getBe32(cbw.cb + panel::kCbAddress) != 0) return "status query with an address";
  const std::uint16_t cbLength = panel::getBe16(cbw.cb + panel::kCbLength);
  if (cbLength != kStatusCbLength) return format("status query with CB[7..8] = 0x%04X", cbLength);
  return {};
}

std::string uploadViolation(const CommandBlockWrapper& cbw) {
  const std::uint32_t length = panel::getLe32(cbw.dataTransferLength);
  const std::uint32_t address = panel::getBe32(cbw.cb + panel::kCbAddress);
  const std::uint16_t cbLength = panel::getBe16(cbw.cb + panel::kCbLength);
  if (length == 0) return "upload without data";
  // CB[7..8] keeps only the low 16 bits of the transfer length, so a 0x12345-byte upload must
  // carry 0x2345.
  if (cbLength != static_cast<std::uint16_t>(length)) {
    return format("upload with CB[7..8] = 0x%04X, not the low 16 bits of its length", cbLength);
  }
  const std::uint32_t slot = slotOf(address);
  // The offset into the slot must be a whole number of band strides; an address outside all three
  // slots gives 0 and fails here too.
  if (slot == 0 || (address - slot) % panel::kBandStride != 0) {
    return format("upload to 0x%X, not a band of a slot", address);
  }
  if (cbw.cb[panel::kCbCode] == panel::kCodeUpload4bpp && slot != panel::normalAddr) {
    return "4-bit upload into an image slot";
  }
  // slotOf guarantees offset < kSlotSize, so this subtraction cannot underflow, and it tests
  // offset + length > kSlotSize without overflow.
  if (length > panel::kSlotSize - (address - slot)) return "upload running past its slot";
  return {};
}

std::string updateViolation(const CommandBlockWrapper& cbw) {
  const std::uint32_t address = panel::getBe32(cbw.cb + panel::kCbAddress);
  const std::uint32_t length = panel::getLe32(cbw.dataTransferLength);
  if (length != 0) return format("update announcing %u bytes", length);
  const std::uint16_t cbLength = panel::getBe16(cbw.cb + panel::kCbLength);
  if (cbLength != 0) return format("update with CB[7..8] = 0x%04X", cbLength);
  // A show-image update must name one of the two image slots; every other update code must name
  // the normal slot.
  if (cbw.cb[panel::kCbCode] == panel::kCodeShowImage) {
    return isImageSlot(address) ? std::string() : format("image update at 0x%X", address);
  }
  return address == panel::normalAddr ? std::string() : format("update at 0x%X", address);
}

std::string writeViolation(const CommandBlockWrapper& cbw) {
  // Direction is checked before the code, so a write with wrong flags is reported as such whatever
  // its code.
  if (cbw.flags != panel::kFlagsOut) return format("write command with flags 0x%02X", cbw.flags);
  const int code = cbw.cb[panel::kCbCode];
  if (isUploadCode(code)) return uploadViolation(cbw);
  if (isUpdateCode(code)) return updateViolation(cbw);
  return format("unknown command code %u", static_cast<unsigned>(code));
}

}  // namespace

bool isUploadCode(int code) {
  return code == panel::kCodeUpload1bpp || code == panel::kCodeUpload4bpp;
}

std::string wrapperViolation(const std::uint8_t* bytes, int size) {
  // The bytes must match the wrapper struct exactly; shorter or longer input is rejected before
  // any field is read.
  if (size != int(sizeof(CommandBlockWrapper))) {
    return format("wrapper of %u bytes", static_cast<unsigned>(size));
  }
  CommandBlockWrapper cbw;
  // Copying into a local avoids reading the packed struct through a byte pointer of unknown
  // alignment.
  std::memcpy(&cbw, bytes, sizeof cbw);
  if (panel::getLe32(cbw.signature) != panel::kCbwSignature) return "signature is not USBC";
  if (panel::getLe32(cbw.tag) != panel::kCbwTag) return "tag is not 0x12345678";
  if (cbw.lun != 0) return format("LUN %u", cbw.lun);
  if (cbw.commandBlockLength != panel::kCommandBlockLength) {
    return format("command block length %u", cbw.commandBlockLength);
  }
  for (std::size_t i : kReservedCb) {
    if (cbw.cb[i] != 0) return format("reserved CB[%u] is not zero", static_cast<unsigned>(i));
  }
  switch (cbw.cb[panel::kCbOpcode]) {
    case panel::kOpStatus: return statusQueryViolation(cbw);
    case panel::kOpWrite: return writeViolation(cbw);
    default: return format("unknown opcode 0x%02X", cbw.cb[panel::kCbOpcode]);
  }
}

}  // namespace panelsim
