#pragma once

// The engine hands the hooks the device surface; its pixels live in the locked bitmap
// over the frame buffer, so that bitmap stands in for it. Any other surface, another
// display device's among them, passes as it is.
#include "device.h"

inline SURFOBJ* VDispSubstitute(SURFOBJ* pso) {
  const VDispDevice* pDev = VDispOwnDeviceOf(pso);
  if (!pDev || !pDev->psoBitmap || pso->hsurf != pDev->hsurfDevice) return pso;
  return pDev->psoBitmap;
}
