// The driver's answers to the engine's optional requests: it realises no brush,
// dithers nothing itself and supports no escape.
#include "entry_points.h"
#include "trace.h"

BOOL DrvRealizeBrush(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) {
  VDispTraceCalled("VDispDrvRealizeBrush");
  return FALSE;
}

ULONG DrvDitherColor(DHPDEV, ULONG, ULONG, ULONG*) {
  VDispTraceCalled("VDispDrvDitherColor");
  return DCR_HALFTONE;
}

ULONG DrvEscape(SURFOBJ*, ULONG iEsc, ULONG, PVOID, ULONG, PVOID) {
  VDispTraceCalled("VDispDrvEscape");
  VDispTrace("unsupported iEsc %#x", iEsc);
  return 0;
}
