/*
 * Creates and tears down the primary surface. DrvEnableSurface sets the mode, maps the frame
 * buffer, checks that it holds every scan line and clears it. It then allocates the pointer
 * buffer, loads default colours at 8 bits, wraps the frame buffer in a locked bitmap and creates a
 * hooked device surface. releaseSurface undoes these steps for both the failure paths and
 * DrvDisableSurface, nulling each handle it frees. DrvAssertMode resets the device when leaving
 * and reapplies the mode and surface associations when returning.
 */
#include "ddi/engine_services.h"
#include "device.h"
#include "entry_points.h"
#include "miniport.h"
#include "palette.h"
#include "pointer.h"
#include "pool.h"
#include "trace.h"

namespace {

constexpr FLONG kHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_PAINT |
                         HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_LINETO | HOOK_COPYBITS;
static_assert(kHooks == 0x57B);

constexpr char kEnableSurface[] = "VDispDrvEnableSurface";
constexpr char kDisableSurface[] = "VDispDrvDisableSurface";

// Relies on BMF_8BPP through BMF_32BPP being consecutive: 32 bits gives BMF_8BPP + 3.
ULONG bitmapFormat(ULONG bitsPerPixel) { return BMF_8BPP + bitsPerPixel / 8 - 1; }

// Example: lDelta -4096 with 768 lines gives 3145728 bytes; the stride's sign is ignored.
size_t frameBufferBytes(const VDispDevice* pDev) {
  const LONG delta = pDev->lDeltaScreen;
  return static_cast<size_t>(delta < 0 ? -static_cast<int64_t>(delta) : delta) *
         static_cast<size_t>(pDev->cyScreen);
}

// Everything DrvEnableSurface sets up, in reverse; safe on a half-built surface. The
// trace names the entry point that releases it.
void releaseSurface(VDispDevice* pDev, const char* caller) {
  // The device surface goes first; the bitmap is unlocked before its handle is deleted.
  if (pDev->hsurfDevice) {
    EngDeleteSurface(pDev->hsurfDevice);
    VDispTrace("Called function %s, EngDeleteSurface", caller);
    pDev->hsurfDevice = nullptr;
  }
  if (pDev->psoBitmap) {
    EngUnlockSurface(pDev->psoBitmap);
    VDispTrace("Called function %s, EngUnlockSurface", caller);
    pDev->psoBitmap = nullptr;
  }
  if (pDev->hsurfBitmap) {
    EngDeleteSurface(pDev->hsurfBitmap);
    VDispTrace("Called function %s, EngDeleteSurface", caller);
    pDev->hsurfBitmap = nullptr;
  }
  // Saved rectangles and the pointer buffer are freed before the frame buffer is unmapped.
  VDispReleaseSavedBits(pDev);
  VDispFreePointerAttrs(pDev);
  LONG status = VDispMPUnmapMemory(pDev);
  if (status != kStatusOk) VDispTraceFailure(status);
}

// The frame buffer must hold every scan line the bitmap will address.
LONG checkMappingSize(const VDispDevice* pDev) {
  if (pDev->MemoryInfo.FrameBufferLength >= frameBufferBytes(pDev)) return kStatusOk;
  VDispTrace("FrameBufferLength(%d) < %d!", pDev->MemoryInfo.FrameBufferLength,
             static_cast<int>(frameBufferBytes(pDev)));
  return kStatusBadMapping;
}

// Steps after the mapping; on failure the caller releases what was made.
HSURF createSurfaces(VDispDevice* pDev) {
  LONG status = VDispInitPointerAttrs(pDev);
  // Palette registers are loaded only in 8-bit modes.
  if (status == kStatusOk && pDev->ulBitsPerPixel == 8) {
    status = VDispLoadDefaultColorRegisters(pDev);
  }
  if (status != kStatusOk) {
    VDispTraceFailure(status);
    return nullptr;
  }
  // DrvMovePointer subtracts this offset from every position.
  pDev->ptlPointerOffset = {0, 0};
  const ULONG format = bitmapFormat(pDev->ulBitsPerPixel);
  const SIZEL size = {pDev->cxScreen, pDev->cyScreen};

  // The bitmap's bits are the frame buffer; a positive stride makes it top-down and a negative one
  // bottom-up.
  pDev->hsurfBitmap = EngCreateBitmap(size, pDev->lDeltaScreen, format,
                                      pDev->lDeltaScreen > 0 ? BMF_TOPDOWN : 0,
                                      pDev->MemoryInfo.FrameBufferBase);
  VDispTrace("Called function %s, EngCreateBitmap", kEnableSurface);
  if (!pDev->hsurfBitmap) {
    VDispTraceText("EngCreateBitmap failed!");
    return nullptr;
  }
  pDev->psoBitmap = EngLockSurface(pDev->hsurfBitmap);
  VDispTrace("Called function %s, EngLockSurface", kEnableSurface);
  if (!pDev->psoBitmap) return nullptr;

  // The device surface's handle is pDev itself, and kHooks routes the listed drawing calls to this
  // driver.
  pDev->hsurfDevice = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pDev), size, format);
  if (!pDev->hsurfDevice) {
    VDispTraceText("EngCreateDeviceSurface failed!");
    return nullptr;
  }
  VDispTrace("Called function %s, EngCreateDeviceSurface", kEnableSurface);
  if (!EngAssociateSurface(pDev->hsurfDevice, pDev->hdev, kHooks)) {
    VDispTraceText("EngAssociateSurface failed!");
    return nullptr;
  }
  VDispTrace("Called function %s, EngAssociateSurface", kEnableSurface);
  // flHooks is kept so DrvAssertMode can associate the surface again.
  pDev->iBitmapFormat = format;
  pDev->flHooks = kHooks;
  return pDev->hsurfDevice;
}

}  // namespace

HSURF DrvEnableSurface(DHPDEV dhpdev) {
  VDispTraceCalled(kEnableSurface);
  VDispDevice* pDev = VDispDeviceOf(dhpdev);
  LONG status = VDispMPSetCurrentMode(pDev);
  if (status == kStatusOk) status = VDispMPMapMemory(pDev);
  // A miniport failure here leaves nothing mapped; any other failure, a short mapping included,
  // goes through releaseSurface.
  if (status == kStatusMiniportFailed) {  // nothing mapped yet
    VDispTraceFailure(status);
    return nullptr;
  }
  if (status == kStatusOk) status = checkMappingSize(pDev);
  if (status != kStatusOk) {
    VDispTraceFailure(status);
    releaseSurface(pDev, kEnableSurface);
    return nullptr;
  }
  // The visible frame buffer is cleared before any surface is created on it.
  zeroBytes(pDev->MemoryInfo.FrameBufferBase, frameBufferBytes(pDev));
  HSURF hsurf = createSurfaces(pDev);
  if (!hsurf) {
    releaseSurface(pDev, kEnableSurface);
    return nullptr;
  }
  VDispTrace("Created surface %p for physical device %p", hsurf, pDev);
  return hsurf;
}

void DrvDisableSurface(DHPDEV dhpdev) {
  VDispTraceCalled(kDisableSurface);
  releaseSurface(VDispDeviceOf(dhpdev), kDisableSurface);
}

BOOL DrvAssertMode(DHPDEV dhpdev, BOOL bEnable) {
  VDispTraceCalled("VDispDrvAssertMode");
  VDispDevice* pDev = VDispDeviceOf(dhpdev);
  // Leaving only resets the device; the surfaces are kept.
  if (!bEnable) {
    VDispTraceText("!bEnable");
    return VDispMPResetDevice(pDev) == kStatusOk ? TRUE : FALSE;
  }
  VDispTraceText("bEnable");
  // The mapping and the frame buffer's contents survive the switch; only the mode and
  // the surfaces' association are set again.
  if (VDispMPSetCurrentMode(pDev) != kStatusOk) return FALSE;
  // The bitmap is associated without hooks, and the device surface with the hooks chosen at
  // enable.
  if (!EngAssociateSurface(pDev->hsurfBitmap, pDev->hdev, 0)) {
    VDispTraceText("EngAssociateSurface on bitmap failed");
    return FALSE;
  }
  if (!EngAssociateSurface(pDev->hsurfDevice, pDev->hdev, pDev->flHooks)) {
    VDispTraceText("EngAssociateSurface on surface failed");
    return FALSE;
  }
  return TRUE;
}
