#pragma once

// The GDIINFO and DEVINFO a device reports for its chosen mode.
#include "device.h"

void VDispFillGdiInfo(const VDispDevice* pDev, const VIDEO_MODE_INFORMATION& mode,
                      ULONG ulLogPixels, GDIINFO* pGdiInfo);
void VDispFillDevInfo(const VDispDevice* pDev, DEVINFO* pDevInfo);
