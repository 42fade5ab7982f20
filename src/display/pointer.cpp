/*
 * Drives the hardware pointer. VDispInitPointerCaps queries the miniport and advertises what
 * pDev->PointerCaps allows. VDispInitPointerAttrs allocates the one attribute buffer that every
 * shape is packed into, and VDispFreePointerAttrs drops it. DrvSetPointerShape needs that buffer:
 * it fills it through the shape packers, writes position, hot spot and animation flags into the
 * header, and hands it to the miniport. The accepted hot spot is kept in pDev so that
 * DrvMovePointer can turn the engine's hot-spot position into the shape's top-left corner. A
 * declined shape or a failed send hides the pointer.
 */
#include "pointer.h"

#include "ddi/engine_services.h"
#include "entry_points.h"
#include "miniport.h"
#include "pointer_attributes.h"
#include "pool.h"
#include "trace.h"

namespace {

// Low bits of the Enable field; DrvSetPointerShape packs the hot spot's low bytes above them.
constexpr ULONG kPointerEnable = 0x7;
// Trail requests are only traced, because the trail capability is never advertised here.
constexpr FLONG kMouseTrailBits = SPS_FREQMASK | SPS_LENGTHMASK;

// A failure is only traced, so callers carry on as if the pointer were hidden.
void hidePointer(VDispDevice* pDev) {
  LONG status = VDispMPDisablePointer(pDev);
  if (status != kStatusOk) VDispTraceFailure(status);
}

// Sized for the 32-bit colour layout whatever the capabilities, since a monochrome
// shape is packed with 32-bit pixels too and must not pass the buffer's end. False
// when the size does not fit 32 bits.
bool attributeBufferSize(const VIDEO_POINTER_CAPABILITIES& caps, ULONG* pcjLine, ULONG* pcjAttrs) {
  // Example: MaxWidth 64 and MaxHeight 64 give *pcjLine 256 and a 16384-byte pixel area, doubled
  // to 32768, plus the header. Doubling leaves room for the AND mask and its padding, which never
  // exceed the pixel area.
  ULONG cjPixels = 0;
  return !__builtin_mul_overflow(caps.MaxWidth, kPointerBytesPerPixel, pcjLine) &&
         !__builtin_mul_overflow(*pcjLine, caps.MaxHeight, &cjPixels) &&
         !__builtin_mul_overflow(cjPixels, 2u, &cjPixels) &&
         !__builtin_add_overflow(cjPixels, sizeof(VIDEO_POINTER_ATTRIBUTES), pcjAttrs);
}

// Hides the pointer so the previous shape does not stay on screen, then lets the engine draw the
// pointer itself.
ULONG declineShape(VDispDevice* pDev) {
  hidePointer(pDev);
  return SPS_DECLINE;
}

// Packs the shape and returns the flag that names its kind, or 0 when declined.
ULONG packShape(VDispDevice* pDev, SURFOBJ* pso, SURFOBJ* psoMask, SURFOBJ* psoColor,
                XLATEOBJ* pxlo, FLONG fl) {
  // A colour surface is tried only as colour and never falls back to the monochrome path.
  const ULONG caps = pDev->PointerCaps.Flags;
  if (psoColor) {
    if ((caps & VIDEO_MODE_COLOR_POINTER) &&
        VDispFillColorShape(pDev, pso, psoMask, psoColor, pxlo, fl)) {
      return VIDEO_MODE_COLOR_POINTER;
    }
    return 0;
  }
  // Without a colour surface, the mono path needs both the capability and a mask.
  if ((caps & VIDEO_MODE_MONO_POINTER) && psoMask && VDispFillMonoShape(pDev, psoMask)) {
    return VIDEO_MODE_MONO_POINTER;
  }
  return 0;
}

}  // namespace

// Alpha cursors are always advertised; asynchronous moves only when the miniport reports
// VIDEO_MODE_ASYNC_POINTER.
LONG VDispInitPointerCaps(VDispDevice* pDev, DEVINFO* pDevInfo) {
  LONG status = VDispMPGetPointerCaps(pDev);
  if (status != kStatusOk) return status;
  VDispTraceCalled("VDispInitPointerCaps");
  if (pDev->PointerCaps.Flags & VIDEO_MODE_ASYNC_POINTER) {
    pDevInfo->flGraphicsCaps |= GCAPS_ASYNCMOVE;
  }
  pDevInfo->flGraphicsCaps2 |= GCAPS2_ALPHACURSOR;
  return kStatusOk;
}

// Allocated once per enabled surface; later shapes reuse it and overwrite the size fields. An
// overflowing size or a failed allocation leaves pDev->pPointerAttrs untouched.
LONG VDispInitPointerAttrs(VDispDevice* pDev) {
  VDispTraceCalled("VDispInitPointerAttrs");
  const VIDEO_POINTER_CAPABILITIES& caps = pDev->PointerCaps;
  ULONG cjLine = 0;
  ULONG cjAttrs = 0;
  auto* pAttrs = attributeBufferSize(caps, &cjLine, &cjAttrs)
                     ? static_cast<VIDEO_POINTER_ATTRIBUTES*>(VDispAlloc(FL_NONPAGED_MEMORY, cjAttrs))
                     : nullptr;
  if (!pAttrs) {
    VDispTrace("can't allocate %d bytes pDev->pPointerAttrs buffer", cjAttrs);
    return kStatusNoMemory;
  }
  zeroBytes(pAttrs, cjAttrs);
  pAttrs->Flags = caps.Flags;
  pAttrs->Width = caps.MaxWidth;
  pAttrs->Height = caps.MaxHeight;
  pAttrs->WidthInBytes = cjLine;
  pDev->pPointerAttrs = pAttrs;
  pDev->cjPointerAttrs = cjAttrs;
  return kStatusOk;
}

// Resetting both fields makes a second call do nothing and lets DrvSetPointerShape see that no
// buffer exists.
void VDispFreePointerAttrs(VDispDevice* pDev) {
  if (pDev->pPointerAttrs) EngFreeMem(pDev->pPointerAttrs);
  pDev->pPointerAttrs = nullptr;
  pDev->cjPointerAttrs = 0;
}

ULONG DrvSetPointerShape(SURFOBJ* pso, SURFOBJ* psoMask, SURFOBJ* psoColor, XLATEOBJ* pxlo,
                         LONG xHot, LONG yHot, LONG x, LONG y, RECTL*, FLONG fl) {
  VDispDevice* pDev = VDispDeviceOf(pso->dhpdev);
  VIDEO_POINTER_ATTRIBUTES* pAttrs = pDev->pPointerAttrs;
  if (!pAttrs) {
    VDispTraceText("pDev->pointer.pAttrs == NULL");
    return SPS_ERROR;
  }
  // Neither a mask nor alpha data means there is nothing to draw, so the pointer is hidden and the
  // call still succeeds.
  if (!psoMask && !(fl & SPS_ALPHA)) {
    hidePointer(pDev);
    return SPS_ACCEPT_NOEXCLUDE;
  }
  // The packers write mask, pixels and size fields; only a non-zero kind lets the header be
  // finished.
  const ULONG kind = packShape(pDev, pso, psoMask, psoColor, pxlo, fl);
  if (kind == 0) return declineShape(pDev);

  pAttrs->Flags = kind;
  // The shape's top-left corner is the position less the hot spot, truncated to SHORT; x 100 with
  // xHot 5 gives column 95.
  pAttrs->Column = static_cast<SHORT>(x - xHot);
  pAttrs->Row = static_cast<SHORT>(y - yHot);
  // Example: xHot 5 and yHot 10 give Enable 0x0A050007.
  pAttrs->Enable = kPointerEnable | (static_cast<ULONG>(yHot & 0xFF) << 24) |
                   (static_cast<ULONG>(xHot & 0xFF) << 16);
  // Start wins when both animation flags are set.
  if (fl & SPS_ANIMATESTART) {
    pAttrs->Flags |= VIDEO_MODE_ANIMATE_START;
  } else if (fl & SPS_ANIMATEUPDATE) {
    pAttrs->Flags |= VIDEO_MODE_ANIMATE_UPDATE;
  }
  if (fl & kMouseTrailBits) VDispTraceText("asked for mousetrail without GCAPS2_MOUSETRAILS");

  LONG status = VDispMPSetPointerAttrs(pDev);
  if (status != kStatusOk) {
    VDispTraceFailure(status);
    return declineShape(pDev);
  }
  // Recorded only after the miniport accepts the shape, so moves keep the previous hot spot when
  // the send fails.
  pDev->ptlHotSpot = {xHot, yHot};
  // Moving through DrvMovePointer applies the stored hot spot and the pointer offset; x of -1
  // skips the move.
  if (x != -1) DrvMovePointer(pso, x, y, nullptr);
  return SPS_ACCEPT_NOEXCLUDE;
}

void DrvMovePointer(SURFOBJ* pso, LONG x, LONG y, RECTL*) {
  VDispTraceCalled("VDispDrvMovePointer");
  VDispDevice* pDev = VDispDeviceOf(pso->dhpdev);
  if (x == -1) {
    hidePointer(pDev);
    return;
  }
  // Example: x 200, offset 0 and hot spot 8 give column 192.
  const SHORT column = static_cast<SHORT>(x - pDev->ptlPointerOffset.x - pDev->ptlHotSpot.x);
  const SHORT row = static_cast<SHORT>(y - pDev->ptlPointerOffset.y - pDev->ptlHotSpot.y);
  LONG status = VDispMPSetPointerPosition(pDev, column, row);
  if (status != kStatusOk) VDispTraceFailure(status);
}
