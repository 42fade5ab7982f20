/*
 * Builds the list of miniport modes the driver accepts. It asks for the count and record stride,
 * fetches every record into one buffer, then filters in two passes. The first pass counts usable
 * records so the result can be allocated exactly. The second copies them in the miniport's order.
 * The caller owns the result.
 */
#include "mode_list.h"

#include "device.h"
#include "miniport.h"
#include "pool.h"
#include "trace.h"

namespace {

constexpr ULONG kModeRecordSize = sizeof(VIDEO_MODE_INFORMATION);

bool isUsableMode(const VIDEO_MODE_INFORMATION& mode) {
  // Rejects planar modes, text modes and banked modes, so only single-plane linear frame buffers
  // remain.
  if (mode.NumberOfPlanes != 1) return false;
  if (!(mode.AttributeFlags & VIDEO_MODE_GRAPHICS)) return false;
  if (mode.AttributeFlags & VIDEO_MODE_BANKED) return false;
  // Any other depth, such as 4 or 15, is rejected.
  switch (mode.BitsPerPlane) {
    case 8:
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

// Reads record i as an 80-byte record, but never past the miniport's stride, so a
// miniport with shorter records cannot make the walk read past its buffer.
VIDEO_MODE_INFORMATION readRecord(const BYTE* pBuffer, ULONG stride, ULONG i) {
  VIDEO_MODE_INFORMATION mode = {};
  // Copies min(stride, record size) bytes. With stride 72, 72 bytes are copied and the rest of the
  // record stays zero. With a larger stride, the extra bytes of each record are skipped.
  copyBytes(&mode, pBuffer + static_cast<size_t>(i) * stride,
            stride < kModeRecordSize ? stride : kModeRecordSize);
  return mode;
}

LONG noUsableMode() {
  VDispTraceText("0 video modes supported!");
  return kStatusNoUsableMode;
}

}  // namespace

LONG VDispMPGetVideoModes(HANDLE hDriver, VIDEO_MODE_INFORMATION** ppModes, ULONG* pcModes) {
  VDispTraceCalled("VDispMPGetVideoModes");
  VIDEO_NUM_MODES count = {};
  LONG status = VDispMPRequest(hDriver, IOCTL_VIDEO_QUERY_NUM_AVAIL_MODES, nullptr, 0, &count,
                               sizeof(count), nullptr);
  if (status != kStatusOk) return status;
  // A stride mismatch is only traced; readRecord then copes with either size.
  const ULONG stride = count.ModeInformationLength;
  if (stride != kModeRecordSize) {
    VDispTraceText(
        "sizeof(VIDEO_MODE_INFORMATION) differs for miniport and display drivers. Check that both "
        "are compiled with same ddk version!");
  }

  // Computed in 64 bits so the product cannot wrap. A total above 32 bits gives a null buffer and
  // kStatusNoMemory instead of a short allocation.
  const uint64_t cjBuffer = static_cast<uint64_t>(count.NumModes) * stride;
  // Zero modes or a zero stride both end here.
  if (cjBuffer == 0) return noUsableMode();  // nothing to allocate or to ask for
  BYTE* pBuffer = cjBuffer > 0xFFFFFFFFu
                      ? nullptr
                      : static_cast<BYTE*>(VDispAlloc(0, static_cast<ULONG>(cjBuffer)));
  if (!pBuffer) {
    VDispTraceText("not enough memory!");
    return kStatusNoMemory;
  }
  VDispTrace("Func %s numModes(%d)", "VDispMPGetVideoModes", count.NumModes);
  status = VDispMPRequest(hDriver, IOCTL_VIDEO_QUERY_AVAIL_MODES, nullptr, 0, pBuffer,
                          static_cast<DWORD>(cjBuffer), nullptr);
  // The buffer is freed on every failure path from here on.
  if (status != kStatusOk) {
    EngFreeMem(pBuffer);
    return status;
  }

  ULONG cAccepted = 0;
  for (ULONG i = 0; i < count.NumModes; ++i) {
    VIDEO_MODE_INFORMATION mode = readRecord(pBuffer, stride, i);
    // A wrong Length field is only traced; the record is still judged by isUsableMode.
    if (mode.Length != kModeRecordSize) {
      VDispTrace("Unexpected mode len %i expected %i!", mode.Length, kModeRecordSize);
    }
    if (isUsableMode(mode)) ++cAccepted;
  }
  if (cAccepted == 0) {
    EngFreeMem(pBuffer);
    return noUsableMode();
  }

  // Zeroed allocation sized for exactly the usable records counted in the first pass.
  auto* pModes = static_cast<VIDEO_MODE_INFORMATION*>(
      VDispAlloc(FL_ZERO_MEMORY, cAccepted * kModeRecordSize));
  if (!pModes) {
    VDispTraceText("not enough memory!");
    EngFreeMem(pBuffer);
    return kStatusNoMemory;
  }
  ULONG next = 0;
  for (ULONG i = 0; i < count.NumModes; ++i) {
    VIDEO_MODE_INFORMATION mode = readRecord(pBuffer, stride, i);
    // The same filter as the counting pass, so next ends equal to cAccepted.
    if (isUsableMode(mode)) pModes[next++] = mode;
  }
  EngFreeMem(pBuffer);
  *ppModes = pModes;
  *pcModes = cAccepted;
  return kStatusOk;
}
