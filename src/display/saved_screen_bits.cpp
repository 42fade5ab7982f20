// DrvSaveScreenBits: a stack of up to four saved rectangles, used strictly from the
// bottom; slot k holds identifier k + 1.
#include "ddi/engine_services.h"
#include "entry_points.h"
#include "pool.h"
#include "surface_rows.h"
#include "surface_substitution.h"
#include "trace.h"

namespace {

enum class Direction { FromScreen = 0, ToScreen = 1 };

// 0 marks formats that copyRect refuses, 8-bit among them.
ULONG bytesPerPixel(ULONG format) {
  switch (format) {
    case BMF_16BPP:
      return 2;
    case BMF_24BPP:
      return 3;
    case BMF_32BPP:
      return 4;
    default:
      return 0;
  }
}

// Example: left 10, top 20, right 5, bottom 8 gives 5, 8, 10, 20, so widths and heights never go
// negative.
RECTL normalized(const RECTL& rcl) {
  return {rcl.left < rcl.right ? rcl.left : rcl.right, rcl.top < rcl.bottom ? rcl.top : rcl.bottom,
          rcl.left < rcl.right ? rcl.right : rcl.left, rcl.top < rcl.bottom ? rcl.bottom : rcl.top};
}

// Pops the top slot; cSSB must be above 0. Freeing and zeroing the slot lets a later save fill it
// again.
void releaseTopSlot(VDispDevice* pDev) {
  SavedBitsSlot& slot = pDev->SSB[--pDev->cSSB];
  if (slot.pBits) EngFreeMem(slot.pBits);
  slot = {0, nullptr, 0};
}

// prcl is the engine's rectangle, for the trace; rcl is its normalised copy.
bool copyRect(SavedBitsSlot* pSlot, SURFOBJ* pso, const RECTL* prcl, const RECTL& rcl,
              Direction direction) {
  const bool toScreen = direction == Direction::ToScreen;
  VDispTrace("pSSB = %p, pso = %p, prcl = %p, bToScreen = %d", pSlot, pso, prcl, toScreen);
  const ULONG cjPixel = bytesPerPixel(pso->iBitmapFormat);
  if (cjPixel == 0) {
    VDispTraceText("unsupported pixel format!!!");
    return false;
  }
  // Example: a 10 x 4 rectangle at 32 bits gives cjRow 40 and cjBits 160.
  const LONG height = rcl.bottom - rcl.top;
  const LONG cjRow = (rcl.right - rcl.left) * static_cast<LONG>(cjPixel);
  const ULONG cjBits = static_cast<ULONG>(cjRow) * static_cast<ULONG>(height);
  BYTE* pScreen = VDispScanLine(pso, rcl.top) + rcl.left * static_cast<LONG>(cjPixel);

  if (toScreen) {
    if (!pSlot->pBits) {
      VDispTraceText("source buffer is NULL!!!");
      return false;
    }
    // A rectangle other than the saved one would read past the slot's buffer.
    if (cjBits != pSlot->cjBits) {
      VDispTrace("saved %d bytes, asked for %d!!!", pSlot->cjBits, cjBits);
      return false;
    }
  } else {
    // Saving needs an empty slot and a non-empty rectangle; the size is kept for the restore
    // check.
    if (pSlot->pBits) {
      VDispTraceText("source buffer is not NULL!!!");
      return false;
    }
    if (cjBits == 0) {
      VDispTraceText("empty rectangle!!!");
      return false;
    }
    pSlot->pBits = static_cast<BYTE*>(VDispAlloc(0, cjBits));
    if (!pSlot->pBits) {
      VDispTraceText("Failed to allocate buffer!!!");
      return false;
    }
    pSlot->cjBits = cjBits;
  }

  // The saved buffer holds rows packed cjRow bytes apart, while screen rows are lDelta apart,
  // which may be negative.
  BYTE* pDst = toScreen ? pScreen : pSlot->pBits;
  const BYTE* pSrc = toScreen ? pSlot->pBits : pScreen;
  const LONG lDeltaSrc = toScreen ? cjRow : pso->lDelta;
  const LONG lDeltaDst = toScreen ? pso->lDelta : cjRow;
  VDispTrace("cHeight = %d, pDst = %p, pSrc = %p, lDeltaSrc = %d, lDeltaDst = %d", height, pDst,
             pSrc, lDeltaSrc, lDeltaDst);
  for (LONG row = 0; row < height; ++row) {
    copyBytes(pDst + static_cast<ptrdiff_t>(row) * lDeltaDst,
              pSrc + static_cast<ptrdiff_t>(row) * lDeltaSrc, cjRow);
  }
  VDispTraceText("completed.");
  return true;
}

// Returns 0 when all slots are used or the copy fails; the count and identifier change only after
// a successful copy.
ULONG_PTR save(VDispDevice* pDev, SURFOBJ* pso, const RECTL* prcl, const RECTL& rcl) {
  VDispTrace("SS_SAVE %d", pDev->cSSB);
  if (pDev->cSSB >= kSavedBitsSlots) {
    VDispTrace("no more slots %d!!!", pDev->cSSB);
    return 0;
  }
  SavedBitsSlot& slot = pDev->SSB[pDev->cSSB];
  if (!copyRect(&slot, pso, prcl, rcl, Direction::FromScreen)) return 0;
  slot.ident = ++pDev->cSSB;
  return slot.ident;
}

// Valid identifiers run from 1 to cSSB.
bool identIsSaved(const VDispDevice* pDev, ULONG_PTR ident) {
  if (pDev->cSSB != 0 && ident != 0 && ident <= pDev->cSSB) return true;
  VDispTrace("no slot: pDev->cSSB = %d!!!", pDev->cSSB);
  return false;
}

// Drops every rectangle saved after ident; restoring or freeing one discards them.
void unwindTo(VDispDevice* pDev, ULONG_PTR ident) {
  while (pDev->cSSB > ident) releaseTopSlot(pDev);
}

// Newer slots are dropped first, so the restored slot is on top when it is copied back and popped.
ULONG_PTR restore(VDispDevice* pDev, SURFOBJ* pso, const RECTL* prcl, const RECTL& rcl,
                  ULONG_PTR ident) {
  VDispTraceText("SS_RESTORE");
  if (!identIsSaved(pDev, ident)) return 0;
  unwindTo(pDev, ident);
  copyRect(&pDev->SSB[ident - 1], pso, prcl, rcl, Direction::ToScreen);
  releaseTopSlot(pDev);
  return TRUE;
}

// Pops like a restore but leaves the screen untouched.
ULONG_PTR discard(VDispDevice* pDev, ULONG_PTR ident) {
  VDispTraceText("SS_FREE");
  if (!identIsSaved(pDev, ident)) return 0;
  unwindTo(pDev, ident);
  releaseTopSlot(pDev);
  return TRUE;
}

}  // namespace

// Frees every slot; the surface release calls this.
void VDispReleaseSavedBits(VDispDevice* pDev) { unwindTo(pDev, 0); }

ULONG_PTR DrvSaveScreenBits(SURFOBJ* pso, ULONG iMode, ULONG_PTR ident, RECTL* prcl) {
  VDispTrace("%p, %d, %d, %d,%d %d,%d", pso, iMode, static_cast<int>(ident), prcl->left,
             prcl->top, prcl->right, prcl->bottom);
  // A surface no device of this driver owns gets 0.
  VDispDevice* pDev = VDispOwnDeviceOf(pso);
  if (!pDev) return 0;
  // When pso is the device surface, copies go to the bitmap over the frame buffer.
  SURFOBJ* psoScreen = VDispSubstitute(pso);
  const RECTL rcl = normalized(*prcl);

  ULONG_PTR result = 0;
  switch (iMode) {
    case SS_SAVE:
      result = save(pDev, psoScreen, prcl, rcl);
      break;
    case SS_RESTORE:
      result = restore(pDev, psoScreen, prcl, rcl, ident);
      break;
    case SS_FREE:
      result = discard(pDev, ident);
      break;
    // Unknown modes return 0.
    default:
      break;
  }
  VDispTrace("return %d", static_cast<int>(result));
  return result;
}
