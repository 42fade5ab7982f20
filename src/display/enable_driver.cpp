#include "device.h"
#include "entry_points.h"
#include "trace.h"

ULONG g_iEngineVersion = DDI_DRIVER_VERSION_NT5;

namespace {

constexpr ULONG kTableEntries = 24;

// Address constants only, so the tables are plain data with no initialiser code. The
// detour through void (*)() marks the change of signature as intended.
#define VDISP_ENTRY(name) \
  {INDEX_##name, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&name))}

// Both tables list the same 23 functions; only the last entry tells the engines apart.
#define VDISP_COMMON_ENTRIES \
  VDISP_ENTRY(DrvGetModes), \
  VDISP_ENTRY(DrvEnablePDEV), \
  VDISP_ENTRY(DrvCompletePDEV), \
  VDISP_ENTRY(DrvDisablePDEV), \
  VDISP_ENTRY(DrvEnableSurface), \
  VDISP_ENTRY(DrvDisableSurface), \
  VDISP_ENTRY(DrvAssertMode), \
  VDISP_ENTRY(DrvLineTo), \
  VDISP_ENTRY(DrvStrokePath), \
  VDISP_ENTRY(DrvFillPath), \
  VDISP_ENTRY(DrvPaint), \
  VDISP_ENTRY(DrvTextOut), \
  VDISP_ENTRY(DrvSaveScreenBits), \
  VDISP_ENTRY(DrvBitBlt), \
  VDISP_ENTRY(DrvStretchBlt), \
  VDISP_ENTRY(DrvCopyBits), \
  VDISP_ENTRY(DrvRealizeBrush), \
  VDISP_ENTRY(DrvDitherColor), \
  VDISP_ENTRY(DrvSetPointerShape), \
  VDISP_ENTRY(DrvMovePointer), \
  VDISP_ENTRY(DrvDisableDriver), \
  VDISP_ENTRY(DrvSetPalette), \
  VDISP_ENTRY(DrvEscape)

DRVFN g_Windows2000Functions[kTableEntries] = {VDISP_COMMON_ENTRIES, VDISP_ENTRY(DrvOffset)};
DRVFN g_WindowsXpFunctions[kTableEntries] = {VDISP_COMMON_ENTRIES, VDISP_ENTRY(DrvNotify)};

#undef VDISP_COMMON_ENTRIES
#undef VDISP_ENTRY

}  // namespace

BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  VDispTrace("iEngineVersion=%#08X, cj=%d", iEngineVersion, cj);
  g_iEngineVersion = iEngineVersion;
  if (cj < sizeof(DRVENABLEDATA)) {
    VDispTrace("cj<%d, terminating\n", static_cast<int>(sizeof(DRVENABLEDATA)));
    return FALSE;
  }
  if (VDispEngineIsXpOrLater()) {
    pded->iDriverVersion = DDI_DRIVER_VERSION_NT5_01;
    pded->pdrvfn = g_WindowsXpFunctions;
  } else {
    pded->iDriverVersion = DDI_DRIVER_VERSION_NT5;
    pded->pdrvfn = g_Windows2000Functions;
  }
  pded->c = kTableEntries;
  return TRUE;
}

void DrvDisableDriver() {}
