#pragma once

// The engine hands the hooks the device surface; its pixels live in the locked bitmap
// over the frame buffer, so that bitmap stands in for it. Any other surface passes as it is.
#include "device.h"

inline SURFOBJ* VDispSubstitute(SURFOBJ* pso) {
  if (!pso || !pso->dhpdev) return pso;
  const VDispDevice* pDev = VDispDeviceOf(pso->dhpdev);
  if (!pDev->psoBitmap || pso->hsurf != pDev->hsurfDevice) return pso;
  return pDev->psoBitmap;
}
