#pragma once

// Layout of the pointer attribute buffer: the VIDEO_POINTER_ATTRIBUTES header, the
// AND mask (rows of (w + 7) / 8 bytes, most significant bit leftmost, a set bit keeps
// the screen pixel), then from a 4-byte boundary w x h pixels of 4 bytes (blue,
// green, red, fourth byte).
#include "ddi/video_requests.h"

inline constexpr ULONG kPointerBytesPerPixel = 4;

inline ULONG VDispMaskBytesPerRow(ULONG width) { return (width + 7) / 8; }

inline BYTE* VDispAndMask(VIDEO_POINTER_ATTRIBUTES* pAttrs) {
  return reinterpret_cast<BYTE*>(pAttrs) + offsetof(VIDEO_POINTER_ATTRIBUTES, Pixels);
}

inline BYTE* VDispColorData(VIDEO_POINTER_ATTRIBUTES* pAttrs) {
  const ULONG cjAnd = VDispMaskBytesPerRow(pAttrs->Width) * pAttrs->Height;
  return VDispAndMask(pAttrs) + ((cjAnd + 3) & ~3u);
}
