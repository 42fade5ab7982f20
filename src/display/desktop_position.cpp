// Where the engine places the device on the desktop.
#include "device.h"
#include "entry_points.h"
#include "trace.h"

namespace {

// Used only in trace messages.
constexpr int kDeviceIndex = 0;

}  // namespace

BOOL DrvOffset(SURFOBJ* pso, LONG x, LONG y, FLONG flReserved) {
  VDispDevice* pDev = VDispDeviceOf(pso->dhpdev);
  VDispTrace("%x %x %x\n", x, y, flReserved);
  // (bpp + 1) / 8 gives 1, 2, 3 and 4 bytes for 8, 16, 24 and 32 bpp; 33 / 8 truncates to 4.
  const intptr_t cjPixel = (pDev->ulBitsPerPixel + 1) / 8;
  const intptr_t ram = reinterpret_cast<intptr_t>(pDev->MemoryInfo.VideoRamBase);
  // Moves the frame-buffer base by the offset. At 32 bpp with x = 100 and y = 0 it becomes
  // VideoRamBase + 400, and a nonzero y subtracts y rows of lDeltaScreen.
  pDev->MemoryInfo.FrameBufferBase = reinterpret_cast<PVOID>(
      ram - static_cast<intptr_t>(y) * pDev->lDeltaScreen + static_cast<intptr_t>(x) * cjPixel);
  pDev->ptlPointerOffset = {x, y};
  return TRUE;
}

void DrvNotify(SURFOBJ* pso, ULONG iType, PVOID pvData) {
  VDispDevice* pDev = VDispDeviceOf(pso->dhpdev);
  switch (iType) {
    case DN_DEVICE_ORIGIN: {
      // A null origin is traced and ignored, so ptlOrigin keeps its old value.
      if (!pvData) {
        VDispTraceText("DN_DEVICE_ORIGIN pvData==NULL");
        break;
      }
      const POINTL origin = *static_cast<const POINTL*>(pvData);
      VDispTrace("DN_DEVICE_ORIGIN (pso=%p, pDev[%d]=%p) old=%d,%d new=%d,%d", pso, kDeviceIndex,
                 pDev, pDev->ptlOrigin.x, pDev->ptlOrigin.y, origin.x, origin.y);
      pDev->ptlOrigin = origin;
      break;
    }
    case DN_DRAWING_BEGIN:
      VDispTrace("DN_DRAWING_BEGIN (pso=%p, pDev[%d]=%p)", pso, kDeviceIndex, pDev);
      break;
    default:
      VDispTrace("unknown iType=%#x", iType);
      break;
  }
}
