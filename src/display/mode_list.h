#pragma once

// The miniport's modes that the driver can drive: one plane, linear graphics,
// 8, 16, 24 or 32 bits per pixel.
#include "ddi/video_requests.h"

// On kStatusOk, *ppModes holds *pcModes records in the miniport's order; the caller
// frees it with EngFreeMem.
LONG VDispMPGetVideoModes(HANDLE hDriver, VIDEO_MODE_INFORMATION** ppModes, ULONG* pcModes);

inline ULONG VDispModeBitsPerPixel(const VIDEO_MODE_INFORMATION& mode) {
  return mode.NumberOfPlanes * mode.BitsPerPlane;
}
