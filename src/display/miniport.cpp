/*
 * Wraps EngDeviceIoControl requests to the video miniport and turns their Win32 error codes into
 * the driver's status codes. Map and unmap keep the mapping in pDev->MemoryInfo. Unmap finds its
 * address there, so it must follow a map on the same record. The pointer requests read or fill the
 * pointer fields of the same record.
 */
#include "miniport.h"

#include "ddi/engine_services.h"
#include "pool.h"
#include "trace.h"

LONG VDispMPRequest(HANDLE hDriver, DWORD code, PVOID pvIn, DWORD cjIn, PVOID pvOut, DWORD cjOut,
                    DWORD* pcjReturned) {
  DWORD cjReturned = 0;
  // EngDeviceIoControl returns a Win32 error code; any value other than NO_ERROR counts as
  // failure.
  DWORD winerr = EngDeviceIoControl(hDriver, code, pvIn, cjIn, pvOut, cjOut, &cjReturned);
  // The returned byte count is reported even when the request fails.
  if (pcjReturned) *pcjReturned = cjReturned;
  if (winerr != NO_ERROR) {
    VDispTrace("winerr(%#x)!=NO_ERROR", winerr);
    return kStatusMiniportFailed;
  }
  return kStatusOk;
}

namespace {

LONG requestWithoutData(VDispDevice* pDev, DWORD code) {
  return VDispMPRequest(pDev->hDriver, code, nullptr, 0, nullptr, 0, nullptr);
}

// Only an exact size counts. A shorter or longer answer is traced and rejected.
bool answerHasSize(const char* request, DWORD cjReturned, DWORD cjExpected) {
  if (cjReturned == cjExpected) return true;
  VDispTrace("%s returned %d, expected %d bytes!", request, cjReturned, cjExpected);
  return false;
}

}  // namespace

LONG VDispMPSetCurrentMode(VDispDevice* pDev) {
  VDispTraceCalled("VDispMPSetCurrentMode");
  // The miniport selects the mode by the index taken from the chosen mode record.
  VIDEO_MODE mode = {pDev->ModeIndex};
  return VDispMPRequest(pDev->hDriver, IOCTL_VIDEO_SET_CURRENT_MODE, &mode, sizeof(mode), nullptr,
                        0, nullptr);
}

LONG VDispMPResetDevice(VDispDevice* pDev) {
  VDispTraceCalled("VDispMPResetDevice");
  return requestWithoutData(pDev, IOCTL_VIDEO_RESET_DEVICE);
}

LONG VDispMPSetColorRegisters(VDispDevice* pDev, ColorRegisters* pClut) {
  VDispTraceCalled("VDispMPSetColorRegisters");
  return VDispMPRequest(pDev->hDriver, IOCTL_VIDEO_SET_COLOR_REGISTERS, pClut, sizeof(*pClut),
                        nullptr, 0, nullptr);
}

LONG VDispMPMapMemory(VDispDevice* pDev) {
  VDispTraceCalled("VDispMPMapMemory");
  // The request carries a null address.
  VIDEO_MEMORY request = {nullptr};
  VIDEO_MEMORY_INFORMATION info = {};
  DWORD cjReturned = 0;
  LONG status = VDispMPRequest(pDev->hDriver, IOCTL_VIDEO_MAP_VIDEO_MEMORY, &request,
                               sizeof(request), &info, sizeof(info), &cjReturned);
  if (status != kStatusOk) return status;
  if (!answerHasSize("IOCTL_VIDEO_MAP_VIDEO_MEMORY", cjReturned, sizeof(info))) {
    return kStatusMiniportFailed;
  }
  // Stored before the base check so that, on kStatusBadMapping, the caller can still unmap.
  pDev->MemoryInfo = info;
  // A frame buffer that does not start the video memory is refused, though the mapping is kept.
  if (info.FrameBufferBase != info.VideoRamBase) {
    VDispTraceText("FrameBufferBase!=VideoRamBase.");
    return kStatusBadMapping;
  }
  return kStatusOk;
}

LONG VDispMPUnmapMemory(VDispDevice* pDev) {
  VDispTraceCalled("VDispMPUnmapMemory");
  // Unmaps the address that VDispMPMapMemory stored.
  VIDEO_MEMORY request = {pDev->MemoryInfo.VideoRamBase};
  LONG status = VDispMPRequest(pDev->hDriver, IOCTL_VIDEO_UNMAP_VIDEO_MEMORY, &request,
                               sizeof(request), nullptr, 0, nullptr);
  // The record is cleared only on success. After a failed unmap the address is still there for
  // another attempt.
  if (status == kStatusOk) zeroBytes(&pDev->MemoryInfo, sizeof(pDev->MemoryInfo));
  return status;
}

LONG VDispMPGetPointerCaps(VDispDevice* pDev) {
  VDispTraceCalled("VDispMPGetPointerCaps");
  VIDEO_POINTER_CAPABILITIES caps = {};
  DWORD cjReturned = 0;
  // Cleared before asking, so any failure leaves the caps at zero.
  zeroBytes(&pDev->PointerCaps, sizeof(pDev->PointerCaps));
  LONG status = VDispMPRequest(pDev->hDriver, IOCTL_VIDEO_QUERY_POINTER_CAPABILITIES, nullptr, 0,
                               &caps, sizeof(caps), &cjReturned);
  if (status != kStatusOk) return status;
  if (!answerHasSize("IOCTL_VIDEO_QUERY_POINTER_CAPABILITIES", cjReturned, sizeof(caps))) {
    return kStatusMiniportFailed;
  }
  // Only a full-size answer is copied into the record.
  pDev->PointerCaps = caps;
  return kStatusOk;
}

LONG VDispMPSetPointerAttrs(VDispDevice* pDev) {
  VDispTraceCalled("VDispMPSetPointerAttrs");
  // Sends the buffer and size held in the record, as they stand.
  return VDispMPRequest(pDev->hDriver, IOCTL_VIDEO_SET_POINTER_ATTR, pDev->pPointerAttrs,
                        pDev->cjPointerAttrs, nullptr, 0, nullptr);
}

LONG VDispMPSetPointerPosition(VDispDevice* pDev, SHORT column, SHORT row) {
  VDispTraceCalled("VDispMPSetPointerPosition");
  // The column comes first, then the row.
  VIDEO_POINTER_POSITION position = {column, row};
  return VDispMPRequest(pDev->hDriver, IOCTL_VIDEO_SET_POINTER_POSITION, &position,
                        sizeof(position), nullptr, 0, nullptr);
}

LONG VDispMPDisablePointer(VDispDevice* pDev) {
  VDispTraceCalled("VDispMPDisablePointer");
  return requestWithoutData(pDev, IOCTL_VIDEO_DISABLE_POINTER);
}
