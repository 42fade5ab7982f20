#pragma once

// Addresses inside an engine bitmap; lDelta is negative for bottom-up bitmaps.
#include "ddi/engine_objects.h"

inline BYTE* VDispScanLine(const SURFOBJ* pso, LONG row) {
  return static_cast<BYTE*>(pso->pvScan0) + static_cast<ptrdiff_t>(row) * pso->lDelta;
}
