/*
 * Packs pointer shapes into the attribute buffer, clamped to the pointer's maximum size.
 * VDispFillMonoShape reads a mask surface whose top half holds AND rows and whose bottom half
 * holds XOR rows, and turns each XOR bit into a white or black 32-bit pixel. VDispFillColorShape
 * takes the AND mask either from the mask surface or, for alpha shapes, from each pixel's alpha
 * byte, then copies 32-bit rows into the colour area. A colour surface that is not a 32-bit bitmap
 * goes through VDispConvSurfTo32BPP, which may copy through a temporary bitmap in the screen's
 * format and releases it before returning.
 */
#include "ddi/engine_services.h"
#include "pointer.h"
#include "pointer_attributes.h"
#include "pool.h"
#include "surface_rows.h"
#include "trace.h"

namespace {

constexpr ULONG kMonoWhite = 0x00FFFFFF;
constexpr BYTE kOpaqueAlpha = 0x80;

// Clamps a dimension into 0..maximum: 40 with maximum 32 gives 32, and -5 gives 0.
ULONG smaller(LONG size, ULONG maximum) {
  const ULONG value = size < 0 ? 0 : static_cast<ULONG>(size);
  return value < maximum ? value : maximum;
}

void setShapeSize(VIDEO_POINTER_ATTRIBUTES* pAttrs, ULONG w, ULONG h) {
  pAttrs->Width = w;
  pAttrs->Height = h;
  // Colour rows are packed at exactly w * 4 bytes, replacing the maximum-width line set at
  // allocation.
  pAttrs->WidthInBytes = w * kPointerBytesPerPixel;
}

// Bits run most significant first: column 10 is byte 1, mask 0x20.
bool bitIsSet(const BYTE* row, ULONG column) { return row[column / 8] & (0x80 >> (column % 8)); }

void clearBit(BYTE* row, ULONG column) { row[column / 8] &= static_cast<BYTE>(~(0x80 >> (column % 8))); }

// Copies the leftmost mask bytes of the first Height rows; for a mono mask those rows are the AND
// half.
void copyAndMask(VIDEO_POINTER_ATTRIBUTES* pAttrs, const SURFOBJ* psoMask) {
  const ULONG a = VDispMaskBytesPerRow(pAttrs->Width);
  for (ULONG i = 0; i < pAttrs->Height; ++i) {
    copyBytes(VDispAndMask(pAttrs) + i * a, VDispScanLine(psoMask, i), a);
  }
}

// memcpy writes the 4 bytes in host order and needs no aligned destination.
void putPixel(BYTE* pColor, ULONG value) { copyBytes(pColor, &value, sizeof(value)); }

void releaseBitmap(SURFOBJ* pso, HSURF hsurf) {
  if (pso) EngUnlockSurface(pso);
  if (hsurf) EngDeleteSurface(hsurf);
}

// A locked top-down bitmap of the given size and format, or null with nothing left over.
SURFOBJ* createLockedBitmap(SIZEL size, ULONG format, HSURF* phsurf, const char* createFailed,
                            const char* lockFailed) {
  // lDelta 0 lets the engine choose the stride, and a null pvBits makes it allocate the bits.
  HSURF hsurf = EngCreateBitmap(size, 0, format, BMF_TOPDOWN, nullptr);
  if (!hsurf) {
    VDispTraceText(createFailed);
    return nullptr;
  }
  SURFOBJ* pso = EngLockSurface(hsurf);
  if (!pso) {
    VDispTraceText(lockFailed);
    // A failed lock leaves no bitmap behind and *phsurf unset.
    EngDeleteSurface(hsurf);
    return nullptr;
  }
  *phsurf = hsurf;
  return pso;
}

void putBgr(BYTE* d, BYTE blue, BYTE green, BYTE red) {
  d[0] = blue;
  d[1] = green;
  d[2] = red;
  d[3] = 0;
}

// Runs convert(source pixel, 32-bit pixel) over every pixel of a size x bitmap.
template <typename Convert>
void convertEach(const SURFOBJ* psoSrc, SURFOBJ* psoRes, SIZEL size, ULONG cjSrcPixel,
                 Convert convert) {
  for (LONG row = 0; row < size.cy; ++row) {
    const BYTE* s = VDispScanLine(psoSrc, row);
    BYTE* d = VDispScanLine(psoRes, row);
    for (LONG col = 0; col < size.cx; ++col) convert(s + col * cjSrcPixel, d + col * 4);
  }
}

// Converts psoSrc, of psoColor's size, into the 32-bit psoRes.
bool convertPixels(const VDispDevice* pDev, const SURFOBJ* psoSrc, SURFOBJ* psoRes, SIZEL size) {
  switch (psoSrc->iBitmapFormat) {
    case BMF_8BPP:
      // Without a palette, an 8-bit source counts as unsupported.
      if (!pDev->pPal) break;
      VDispTraceText("BMF_8BPP");
      convertEach(psoSrc, psoRes, size, 1, [pDev](const BYTE* s, BYTE* d) {
        const VIDEO_CLUTDATA& c = pDev->pPal[*s];
        putBgr(d, c.Blue, c.Green, c.Red);
      });
      return true;
    case BMF_16BPP:
      VDispTraceText("BMF_16BPP");
      convertEach(psoSrc, psoRes, size, 2, [](const BYTE* s, BYTE* d) {
        // Example: 0xFFFF gives blue 0xF8, green 0xFC and red 0xF8; the BYTE truncation moves each
        // field's bits to the top of its byte.
        const ULONG v = s[0] | (s[1] << 8);  // 5-6-5
        putBgr(d, static_cast<BYTE>(v * 8), static_cast<BYTE>((v / 32) * 4),
               static_cast<BYTE>((v / 2048) * 8));
      });
      return true;
    case BMF_24BPP:
      VDispTraceText("BMF_24BPP");
      // 24-bit sources are already blue, green, red in memory; only the fourth byte is added.
      convertEach(psoSrc, psoRes, size, 3,
                  [](const BYTE* s, BYTE* d) { putBgr(d, s[0], s[1], s[2]); });
      return true;
    case BMF_32BPP:
      VDispTraceText("BMF_32BPP");
      // Same size and format, so the bits are copied whole, never more than the smaller buffer
      // holds.
      copyBytes(psoRes->pvBits, psoSrc->pvBits,
                psoSrc->cjBits < psoRes->cjBits ? psoSrc->cjBits : psoRes->cjBits);
      return true;
    default:
      break;
  }
  VDispTraceText("unsupported bpp");
  return false;
}

}  // namespace

BOOL VDispFillMonoShape(VDispDevice* pDev, SURFOBJ* psoMask) {
  VDispTraceCalled("VDispFillMonoShape");
  VIDEO_POINTER_ATTRIBUTES* pAttrs = pDev->pPointerAttrs;
  // Example: a 32 x 64 mask gives halfHeight 32, so XOR row i is mask row 32 + i, and the shape is
  // 32 x 32 if the maxima allow.
  const LONG halfHeight = psoMask->sizlBitmap.cy / 2;
  const ULONG w = smaller(psoMask->sizlBitmap.cx, pDev->PointerCaps.MaxWidth);
  const ULONG h = smaller(halfHeight, pDev->PointerCaps.MaxHeight);
  setShapeSize(pAttrs, w, h);
  copyAndMask(pAttrs, psoMask);
  BYTE* pColor = VDispColorData(pAttrs);
  for (ULONG i = 0; i < h; ++i) {
    const BYTE* xorRow = VDispScanLine(psoMask, halfHeight + i);
    for (ULONG j = 0; j < w; ++j) {
      // A set XOR bit gives white with a zero fourth byte; a clear one gives 0.
      putPixel(pColor + (i * w + j) * kPointerBytesPerPixel, bitIsSet(xorRow, j) ? kMonoWhite : 0);
    }
  }
  return TRUE;
}

BOOL VDispFillColorShape(VDispDevice* pDev, SURFOBJ* pso, SURFOBJ* psoMask, SURFOBJ* psoColor,
                         XLATEOBJ* pxlo, FLONG fl) {
  VDispTraceCalled("VDispFillColorShape");
  VIDEO_POINTER_ATTRIBUTES* pAttrs = pDev->pPointerAttrs;
  const ULONG w = smaller(psoColor->sizlBitmap.cx, pDev->PointerCaps.MaxWidth);
  const ULONG h = smaller(psoColor->sizlBitmap.cy, pDev->PointerCaps.MaxHeight);
  setShapeSize(pAttrs, w, h);
  const ULONG a = VDispMaskBytesPerRow(w);

  SURFOBJ* psoSource = psoColor;
  HSURF hsurfConverted = nullptr;
  // The mask starts all set, keeping every screen pixel, and each pixel whose fourth byte reaches
  // kOpaqueAlpha clears its bit. psoColor is then read as 4-byte pixels and copied as it is.
  if (fl & SPS_ALPHA) {
    VDispTraceText("SPS_ALPHA");
    fillBytes(VDispAndMask(pAttrs), 0xFF, a * h);
    for (ULONG i = 0; i < h; ++i) {
      const BYTE* row = VDispScanLine(psoColor, i);
      for (ULONG j = 0; j < w; ++j) {
        if (row[j * 4 + 3] >= kOpaqueAlpha) clearBit(VDispAndMask(pAttrs) + i * a, j);
      }
    }
  } else {
    VDispTraceText("Surface mask");
    // Without alpha, the mask surface is the only source of the AND mask.
    if (!psoMask) {
      VDispTraceText("!psoMask");
      return FALSE;
    }
    copyAndMask(pAttrs, psoMask);
    psoSource = VDispConvSurfTo32BPP(pDev, pso, psoColor, pxlo, &hsurfConverted);
    if (!psoSource) {
      VDispTraceText("failed to convert to 32bpp");
      return FALSE;
    }
  }

  BYTE* pColor = VDispColorData(pAttrs);
  const ULONG cjRow = w * kPointerBytesPerPixel;
  // Only the first w pixels of each source row are copied; wider columns are cut off.
  for (ULONG i = 0; i < h; ++i) copyBytes(pColor + i * cjRow, VDispScanLine(psoSource, i), cjRow);
  // Only a bitmap made by the conversion is released; psoColor stays the engine's.
  if (hsurfConverted) releaseBitmap(psoSource, hsurfConverted);
  return TRUE;
}

SURFOBJ* VDispConvSurfTo32BPP(VDispDevice* pDev, SURFOBJ* pso, SURFOBJ* psoColor, XLATEOBJ* pxlo,
                              HSURF* phsurf) {
  VDispTraceCalled("VDispConvSurfTo32BPP");
  *phsurf = nullptr;
  const bool isBitmap = psoColor->iType == STYPE_BITMAP;
  if (isBitmap && psoColor->iBitmapFormat == BMF_32BPP) {
    VDispTraceText("no convertion needed");
    return psoColor;
  }

  const SIZEL size = psoColor->sizlBitmap;
  SURFOBJ* psoSource = psoColor;
  SURFOBJ* psoTmp = nullptr;
  HSURF hsurfTmp = nullptr;
  // A device surface or a non-trivial translation is first copied into a bitmap in the screen's
  // format, applying pxlo, so convertPixels can read plain rows.
  if (!isBitmap || (pxlo && pxlo->flXlate != XO_TRIVIAL)) {
    VDispTraceText("Converting color surface to bitmap");
    psoTmp = createLockedBitmap(size, pso->iBitmapFormat, &hsurfTmp,
                                "EngCreateBitmap for tmp surface failed",
                                "EngLockSurface for tmp surface failed");
    if (!psoTmp) return nullptr;
    RECTL rcl = {0, 0, size.cx, size.cy};
    POINTL ptl = {0, 0};
    if (!EngCopyBits(psoTmp, psoColor, nullptr, pxlo, &rcl, &ptl)) {
      VDispTraceText("EngCopyBits failed");
      releaseBitmap(psoTmp, hsurfTmp);
      return nullptr;
    }
    psoSource = psoTmp;
  }

  HSURF hsurfRes = nullptr;
  SURFOBJ* psoRes =
      createLockedBitmap(size, BMF_32BPP, &hsurfRes, "EngCreateBitmap for res surface failed",
                         "EngLockSurface for res surface failed");
  // A format convertPixels cannot handle discards the result bitmap.
  if (psoRes && !convertPixels(pDev, psoSource, psoRes, size)) {
    releaseBitmap(psoRes, hsurfRes);
    psoRes = nullptr;
  }
  // The temporary bitmap is released on every path that made it.
  if (psoTmp) releaseBitmap(psoTmp, hsurfTmp);
  if (psoRes) *phsurf = hsurfRes;
  return psoRes;
}
