/*
 * Constants, packed wire records and byte-order helpers for talking to the panel over its bulk
 * endpoints. A command goes out as a 31-byte CommandBlockWrapper whose 16-byte cb holds the
 * opcode, the command code, a big-endian address and a big-endian length at the kCb offsets. The
 * put helpers write those fields and the get helpers read them back. The panel answers with a
 * 13-byte CommandStatusWrapper, and a status query returns a 10-byte StatusReply whose byte 0 is
 * tested against the kStatus masks.
 */
#pragma once

// Wire records of the panel's bulk protocol, framed like USB mass-storage
// Bulk-Only Transport. Wrapper fields are little-endian; the address and length
// inside the command block are big-endian.

#include <cstddef>
#include <cstdint>

namespace panel {

inline constexpr std::uint16_t kVendorId = 0x0312;
inline constexpr std::uint16_t kProductId = 0x000A;
inline constexpr int kConfiguration = 1;
inline constexpr int kInterface = 0;
inline constexpr int kEndpointOut = 0x01;
inline constexpr int kEndpointIn = 0x81;
inline constexpr int kTransferTimeoutMs = 5000;
// Fits the 16-bit big-endian length field at kCbLength (60000 < 65536), and a 480000-byte band
// splits into exactly 8 such chunks.
inline constexpr std::uint32_t kWriteChunk = 60000;

inline constexpr std::uint32_t kCbwSignature = 0x43425355;  // "USBC"
inline constexpr std::uint32_t kCbwTag = 0x12345678;
// Bit 7 of the wrapper's flags byte gives the data direction: 0x80 marks a phase from device to
// host, as Bulk-Only Transport defines it.
inline constexpr std::uint8_t kFlagsOut = 0x00;
inline constexpr std::uint8_t kFlagsIn = 0x80;
inline constexpr std::uint8_t kCommandBlockLength = 10;

inline constexpr std::uint8_t kOpWrite = 0xE8;   // uploads and updates
inline constexpr std::uint8_t kOpInit = 0xE9;    // placeholder at start-up, never sent
inline constexpr std::uint8_t kOpStatus = 0xEA;  // status query

inline constexpr std::uint32_t kStatusReplyLength = 10;

// Command codes (command block byte 1).
inline constexpr std::uint8_t kCodeUpload1bpp = 1;
inline constexpr std::uint8_t kCodeUpload4bpp = 3;
inline constexpr std::uint8_t kCodeFullRefresh = 12;
inline constexpr std::uint8_t kCodeShow4bpp = 71;
inline constexpr std::uint8_t kCodeShow1bpp = 101;
inline constexpr std::uint8_t kCodeShowImage = 109;
inline constexpr std::uint8_t kCodeRefreshA16 = 111;
inline constexpr std::uint8_t kCodeRefresh = 125;
inline constexpr std::uint8_t kCodeEndDriving = 132;

// Status reply byte 0.
inline constexpr std::uint8_t kStatusModeMask = 0x03;
// Both toggle values lie inside kStatusModeMask, so byte 0 & mask shows which is set;
// kStatusRefresh (0x04) falls outside the mask, so masking drops it.
inline constexpr std::uint8_t kStatusToggleA2 = 0x01;
inline constexpr std::uint8_t kStatusToggleA16 = 0x02;
inline constexpr std::uint8_t kStatusRefresh = 0x04;

// Panel memory: a slot is four bands, band k at slot + k * kBandStride.
inline constexpr std::uint32_t kBandStride = 480000;
inline constexpr std::uint32_t kBands = 4;
// 4 * 480000 = 1920000 (0x1D4C00) bytes. The addresses below lie at least 0x200000 apart, which is
// more than one slot, so slots starting there do not overlap.
inline constexpr std::uint32_t kSlotSize = kBands * kBandStride;
inline constexpr std::uint32_t normalAddr = 0x500000;
inline constexpr std::uint32_t closeImageAddr = 0x1300000;
inline constexpr std::uint32_t startImageAddr = 0x1500000;

#pragma pack(push, 1)
struct CommandBlockWrapper {
  std::uint8_t signature[4];
  std::uint8_t tag[4];
  std::uint8_t dataTransferLength[4];
  std::uint8_t flags;
  std::uint8_t lun;
  std::uint8_t commandBlockLength;
  std::uint8_t cb[16];
};

struct CommandStatusWrapper {
  std::uint8_t signature[4];
  std::uint8_t tag[4];
  std::uint8_t dataResidue[4];
  std::uint8_t status;
};

struct StatusReply {
  std::uint8_t status;
  std::uint8_t unused[9];
};
#pragma pack(pop)

// Packing to one byte keeps the wire lengths: 4+4+4+1+1+1+16 = 31 for the command wrapper and
// 4+4+4+1 = 13 for the status wrapper.
static_assert(sizeof(CommandBlockWrapper) == 31);
static_assert(sizeof(CommandStatusWrapper) == 13);
static_assert(sizeof(StatusReply) == kStatusReplyLength);

// Command block bytes.
inline constexpr std::size_t kCbOpcode = 0;
inline constexpr std::size_t kCbCode = 1;
inline constexpr std::size_t kCbAddress = 2;  // 4 bytes, big-endian
inline constexpr std::size_t kCbLength = 7;   // 2 bytes, big-endian

inline void putLe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline void putBe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

inline void putBe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}

inline std::uint32_t getLe32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

inline std::uint32_t getBe32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
         std::uint32_t{p[3]};
}

inline std::uint16_t getBe16(const std::uint8_t* p) {
  // p[0] is promoted to int before the shift, so its bits survive until the cast trims the result
  // to 16 bits; bytes 0xEA 0x60 give 0xEA60 = 60000.
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

}  // namespace panel
