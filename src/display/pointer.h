#pragma once

// The hardware pointer: capabilities, the attribute buffer and the shapes packed into it.
#include "device.h"

// Queries the miniport's pointer capabilities and adds what they allow to pDevInfo;
// pDevInfo stays as it was when the query fails.
LONG VDispInitPointerCaps(VDispDevice* pDev, DEVINFO* pDevInfo);
LONG VDispInitPointerAttrs(VDispDevice* pDev);
void VDispFreePointerAttrs(VDispDevice* pDev);

// Pack a shape into the attribute buffer, cut to the pointer's maxima.
BOOL VDispFillMonoShape(VDispDevice* pDev, SURFOBJ* psoMask);
BOOL VDispFillColorShape(VDispDevice* pDev, SURFOBJ* pso, SURFOBJ* psoMask, SURFOBJ* psoColor,
                         XLATEOBJ* pxlo, FLONG fl);

// Returns psoColor as a locked 32-bit top-down bitmap, or null. When *phsurf is set
// on return the bitmap is a new one: unlock it and delete *phsurf.
SURFOBJ* VDispConvSurfTo32BPP(VDispDevice* pDev, SURFOBJ* pso, SURFOBJ* psoColor, XLATEOBJ* pxlo,
                              HSURF* phsurf);
