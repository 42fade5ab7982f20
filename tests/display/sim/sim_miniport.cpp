/*
 * Answers the IOCTLs the display driver sends through EngDeviceIoControl, whose device handle is
 * taken to be a Miniport. control logs every request with its input bytes, output size and status,
 * and lets a test force a status for a code through failures or override the byte count returned
 * through answerSizes. When no failure is forced, answer changes and reports the device state that
 * tests read back: the offered modes, whether a mode is set, the colour registers, the pointer's
 * shape, position and visibility, and the mappings of video memory. A mapping stays in the list
 * after it is unmapped, only marked as no longer live.
 */
#include "sim_miniport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "display/ddi/engine_services.h"

namespace sim {

namespace {

template <typename T>
DWORD put(const T& value, void* pvOut, DWORD cjOut, DWORD* pcjReturned) {
  // Too small an output buffer returns an error and leaves the returned size at the 0 control
  // wrote.
  if (cjOut < sizeof(T)) return kErrorInvalidParameter;
  std::memcpy(pvOut, &value, sizeof(T));
  *pcjReturned = sizeof(T);
  return NO_ERROR;
}

template <typename T>
bool get(const void* pvIn, DWORD cjIn, T* pValue) {
  // Too small an input leaves pValue untouched and reports failure.
  if (cjIn < sizeof(T)) return false;
  std::memcpy(pValue, pvIn, sizeof(T));
  return true;
}

}  // namespace

VIDEO_MODE_INFORMATION mode(ULONG index, ULONG width, ULONG height, ULONG bits, ULONG frequency) {
  VIDEO_MODE_INFORMATION m{};
  m.Length = sizeof(m);
  m.ModeIndex = index;
  m.VisScreenWidth = width;
  m.VisScreenHeight = height;
  // Rows have no padding: 1024 pixels at 16 bits is 2048 bytes.
  m.ScreenStride = width * bits / 8;
  m.NumberOfPlanes = 1;
  m.BitsPerPlane = bits;
  m.Frequency = frequency;
  m.XMillimeter = 320;
  m.YMillimeter = 240;
  m.AttributeFlags = VIDEO_MODE_GRAPHICS;
  m.VideoMemoryBitmapWidth = width;
  m.VideoMemoryBitmapHeight = height;
  // 16 bits means 5-6-5; every other depth has 8 bits a channel, and only depths above 8 get
  // channel masks, so 8bpp modes report none.
  const bool is565 = bits == 16;
  m.NumberRedBits = is565 ? 5 : 8;
  m.NumberGreenBits = is565 ? 6 : 8;
  m.NumberBlueBits = is565 ? 5 : 8;
  if (bits > 8) {
    m.RedMask = is565 ? 0xF800 : 0xFF0000;
    m.GreenMask = is565 ? 0x07E0 : 0x00FF00;
    m.BlueMask = is565 ? 0x001F : 0x0000FF;
  }
  return m;
}

std::vector<const Request*> Miniport::requestsFor(DWORD code) const {
  std::vector<const Request*> found;
  for (const Request& r : requests) {
    if (r.code == code) found.push_back(&r);
  }
  return found;
}

bool Miniport::takesPointerShape(const VIDEO_POINTER_ATTRIBUTES& shape, DWORD cjIn) const {
  if (shape.Width > pointerCaps.MaxWidth || shape.Height > pointerCaps.MaxHeight) return false;
  // Colour rows must be exactly 4 bytes a pixel.
  if (shape.WidthInBytes != shape.Width * 4) return false;
  // The AND mask is 1 bit a pixel, rounded up to bytes and then to a 4-byte boundary before the
  // colour pixels; 32 by 32 needs 128 mask bytes and 4096 colour bytes after Pixels' offset.
  const size_t cjAnd = size_t{(shape.Width + 7) / 8} * shape.Height;
  const size_t cjShape = offsetof(VIDEO_POINTER_ATTRIBUTES, Pixels) + ((cjAnd + 3) & ~size_t{3}) +
                         size_t{shape.Width} * 4 * shape.Height;
  return cjShape <= cjIn;
}

size_t Miniport::liveMappings() const {
  return std::count_if(mappings.begin(), mappings.end(), [](const auto& m) { return m->live; });
}

void Miniport::unmapAll() {
  for (auto& m : mappings) m->live = false;
}

size_t Miniport::largestModeBytes() const {
  size_t largest = 0;
  for (const auto& m : modes) {
    const LONG stride = static_cast<LONG>(m.ScreenStride);
    largest = std::max(largest, static_cast<size_t>(std::abs(stride)) * m.VisScreenHeight);
  }
  return largest;
}

DWORD Miniport::control(DWORD code, const void* pvIn, DWORD cjIn, void* pvOut, DWORD cjOut,
                        DWORD* pcjReturned) {
  const BYTE* in = static_cast<const BYTE*>(pvIn);
  *pcjReturned = 0;
  // A forced status replaces the answer, so no state changes on that request.
  auto failure = failures.find(code);
  const DWORD status = failure != failures.end()
                           ? failure->second
                           : answer(code, pvIn, cjIn, pvOut, cjOut, pcjReturned);
  // The overridden byte count applies after failures as well as after answers.
  if (auto size = answerSizes.find(code); size != answerSizes.end()) *pcjReturned = size->second;
  // Input bytes are logged only when pvIn is non-null.
  requests.push_back({code, std::vector<BYTE>(in, in + (pvIn ? cjIn : 0)), cjOut, status});
  return status;
}

DWORD Miniport::answer(DWORD code, const void* pvIn, DWORD cjIn, void* pvOut, DWORD cjOut,
                       DWORD* pcjReturned) {
  switch (code) {
    case IOCTL_VIDEO_QUERY_NUM_AVAIL_MODES:
      return put(VIDEO_NUM_MODES{static_cast<ULONG>(modes.size()), modeInformationLength}, pvOut,
                 cjOut, pcjReturned);
    case IOCTL_VIDEO_QUERY_AVAIL_MODES: {
      const size_t stride = modeInformationLength;
      // Modes are written modeInformationLength bytes apart; a shorter length cuts each record
      // short and a longer one leaves the rest zeroed.
      if (cjOut < modes.size() * stride) return kErrorInvalidParameter;
      BYTE* out = static_cast<BYTE*>(pvOut);
      std::memset(out, 0, modes.size() * stride);
      for (size_t i = 0; i < modes.size(); ++i) {
        std::memcpy(out + i * stride, &modes[i], std::min(stride, sizeof(modes[i])));
      }
      *pcjReturned = static_cast<DWORD>(modes.size() * stride);
      return NO_ERROR;
    }
    case IOCTL_VIDEO_SET_CURRENT_MODE: {
      VIDEO_MODE requested;
      if (!get(pvIn, cjIn, &requested)) return kErrorInvalidParameter;
      const bool offered = std::any_of(modes.begin(), modes.end(), [&](const auto& m) {
        return m.ModeIndex == requested.RequestedMode;
      });
      // Only an index one of the offered modes carries is accepted.
      if (!offered) return kErrorInvalidParameter;
      modeSet = true;
      currentMode = requested.RequestedMode;
      return NO_ERROR;
    }
    case IOCTL_VIDEO_RESET_DEVICE:
      modeSet = false;
      return NO_ERROR;
    case IOCTL_VIDEO_SET_COLOR_REGISTERS: {
      VIDEO_CLUT header;
      if (!get(pvIn, cjIn, &header)) return kErrorInvalidParameter;
      const size_t entries = header.NumEntries;
      // Entries of 4 bytes begin 4 bytes into the input; a range ending past register 256 or an
      // input too short for NumEntries entries is refused.
      if (header.FirstEntry + entries > 256 || cjIn < 4 + entries * 4) return kErrorInvalidParameter;
      std::memcpy(&colorRegisters[header.FirstEntry], static_cast<const BYTE*>(pvIn) + 4, entries * 4);
      return NO_ERROR;
    }
    case IOCTL_VIDEO_DISABLE_POINTER:
      pointerVisible = false;
      return NO_ERROR;
    case IOCTL_VIDEO_SET_POINTER_ATTR: {
      VIDEO_POINTER_ATTRIBUTES header;
      if (!get(pvIn, cjIn, &header) || !takesPointerShape(header, cjIn)) {
        return kErrorInvalidParameter;
      }
      const BYTE* in = static_cast<const BYTE*>(pvIn);
      pointerAttributes.assign(in, in + cjIn);
      // The shape is kept whole, and the pointer is shown or hidden by its Enable field.
      pointerVisible = header.Enable != 0;
      return NO_ERROR;
    }
    case IOCTL_VIDEO_SET_POINTER_POSITION:
      return get(pvIn, cjIn, &pointerPosition) ? NO_ERROR : kErrorInvalidParameter;
    case IOCTL_VIDEO_QUERY_POINTER_CAPABILITIES:
      return put(pointerCaps, pvOut, cjOut, pcjReturned);
    case IOCTL_VIDEO_MAP_VIDEO_MEMORY: {
      VIDEO_MEMORY requested;
      if (!get(pvIn, cjIn, &requested) || cjOut < sizeof(VIDEO_MEMORY_INFORMATION)) {
        return kErrorInvalidParameter;
      }
      auto mapping = std::make_unique<Mapping>();
      // Sized by videoMemoryBytes, or else the largest mode plus frameBufferOffset, and filled
      // with 0xEE rather than zero.
      mapping->memory.assign(
          videoMemoryBytes ? videoMemoryBytes : largestModeBytes() + frameBufferOffset, 0xEE);
      BYTE* ram = mapping->memory.data();
      const ULONG ramLength = static_cast<ULONG>(mapping->memory.size());
      // The memory stays allocated in mappings after unmapping; only its live flag changes.
      mappings.push_back(std::move(mapping));
      VIDEO_MEMORY_INFORMATION info{
          ram, ramLength, ram + frameBufferOffset,
          frameBufferLength ? frameBufferLength : static_cast<ULONG>(ramLength - frameBufferOffset)};
      return put(info, pvOut, cjOut, pcjReturned);
    }
    case IOCTL_VIDEO_UNMAP_VIDEO_MEMORY: {
      VIDEO_MEMORY memory;
      if (!get(pvIn, cjIn, &memory)) return kErrorInvalidParameter;
      for (auto& m : mappings) {
        // The address must be the base of a live mapping, not its frame buffer, so a second unmap
        // of the same memory fails.
        if (m->live && m->memory.data() == memory.RequestedVirtualAddress) {
          m->live = false;
          return NO_ERROR;
        }
      }
      return kErrorInvalidParameter;
    }
    default:
      return kErrorInvalidParameter;
  }
}

}  // namespace sim

extern "C" DWORD EngDeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, PVOID lpInBuffer,
                                    DWORD nInBufferSize, PVOID lpOutBuffer, DWORD nOutBufferSize,
                                    DWORD* lpBytesReturned) {
  // hDevice must point to a Miniport; the call is passed through unchanged.
  return static_cast<sim::Miniport*>(hDevice)->control(dwIoControlCode, lpInBuffer, nInBufferSize,
                                                       lpOutBuffer, nOutBufferSize,
                                                       lpBytesReturned);
}
