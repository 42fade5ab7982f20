// The engine's drawing functions. Blits, copies, stretches, fills and lines do real
// pixel work on engine bitmaps; text and paths are only recorded. Like the real
// engine, none of them can draw on a device surface, which has no pixels.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "sim_engine.h"

namespace {

// Only these four rops are drawn; EngBitBlt returns FALSE for every other one.
constexpr ROP4 kRopBlackness = 0x0000;
constexpr ROP4 kRopSrcCopy = 0xCCCC;
constexpr ROP4 kRopPatCopy = 0xF0F0;
constexpr ROP4 kRopWhiteness = 0xFFFF;

// A device surface from EngCreateDeviceSurface has no pvScan0, so every drawing function below
// refuses it.
bool hasPixels(const SURFOBJ* pso) { return pso && pso->pvScan0 && sim::formatBits(pso->iBitmapFormat); }

// Called first in each drawing function, so refused calls and calls set to fail still show up in
// drawCalls.
void record(const char* function, SURFOBJ* target, SURFOBJ* source = nullptr) {
  sim::engine().drawCalls.push_back({function, target, source});
}

// pvScan0 is always row 0 and lDelta is negative for a bottom-up bitmap, so y * lDelta steps
// backwards there; for 24bpp, x = 3 lands 9 bytes into the row. 1bpp has its own path in readPixel
// and writePixel.
BYTE* pixelAddress(const SURFOBJ* pso, LONG x, LONG y) {
  return static_cast<BYTE*>(pso->pvScan0) + static_cast<ptrdiff_t>(y) * pso->lDelta +
         x * static_cast<LONG>(sim::formatBits(pso->iBitmapFormat) / 8);
}

ULONG readPixel(const SURFOBJ* pso, LONG x, LONG y) {
  if (pso->iBitmapFormat == sim::kBmf1bpp) {
    const BYTE* row = static_cast<const BYTE*>(pso->pvScan0) + static_cast<ptrdiff_t>(y) * pso->lDelta;
    // Pixels are packed high bit first: x = 10 is byte 1, bit 5.
    return (row[x / 8] >> (7 - x % 8)) & 1;
  }
  ULONG value = 0;
  // Only formatBits / 8 bytes are copied into a zeroed ULONG, so at 16 and 24bpp the bytes beyond
  // the pixel read as zero.
  std::memcpy(&value, pixelAddress(pso, x, y), sim::formatBits(pso->iBitmapFormat) / 8);
  return value;
}

void writePixel(const SURFOBJ* pso, LONG x, LONG y, ULONG value) {
  if (pso->iBitmapFormat == sim::kBmf1bpp) {
    BYTE* row = static_cast<BYTE*>(pso->pvScan0) + static_cast<ptrdiff_t>(y) * pso->lDelta;
    const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
    // Sets or clears only this pixel's bit; the other seven pixels in the byte keep their values.
    row[x / 8] = static_cast<BYTE>((value & 1) ? (row[x / 8] | bit) : (row[x / 8] & ~bit));
    return;
  }
  // Only the pixel's own bytes are written, so bits of value beyond the pixel size are dropped.
  std::memcpy(pixelAddress(pso, x, y), &value, sim::formatBits(pso->iBitmapFormat) / 8);
}

// A colour index of the source as the target's: through the table of an indexed
// source, or from one bit-field layout to the other. Without a translation, or with a
// trivial one, the index stays as it is.
ULONG translate(const XLATEOBJ* pxlo, ULONG value) {
  if (!pxlo || pxlo->flXlate & XO_TRIVIAL) return value;
  // An index past the table's end passes through unchanged.
  if (pxlo->flXlate & XO_TABLE) return value < pxlo->cEntries ? pxlo->pulXlate[value] : value;
  // A translation that is neither trivial nor a table only carries its bit fields in the engine's
  // own record, found by the XLATEOBJ's address.
  const sim::Xlate* x = sim::engine().xlateOf(pxlo);
  if (!x) {
    sim::engine().misuse.push_back("a translation the engine did not make");
    return value;
  }
  return sim::convertColor(value, x->srcMasks, x->dstMasks);
}

// The result can be empty or inverted when the rectangles do not overlap; the drawing loops then
// run zero times.
RECTL intersect(const RECTL& a, const RECTL& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// The part of rcl the clip and the surface let through; false for a clip the
// simulation does not draw through.
bool clipped(const SURFOBJ* pso, const CLIPOBJ* pco, const RECTL& rcl, RECTL* pOut) {
  RECTL out = intersect(rcl, {0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy});
  // A complex clip is refused outright; a null clip or a trivial one limits drawing to the surface
  // bounds only.
  if (pco && pco->iDComplexity == DC_COMPLEX) return false;
  if (pco && pco->iDComplexity == DC_RECT) out = intersect(out, pco->rclBounds);
  *pOut = out;
  return true;
}

bool inside(const SURFOBJ* pso, LONG x, LONG y) {
  return x >= 0 && y >= 0 && x < pso->sizlBitmap.cx && y < pso->sizlBitmap.cy;
}

// Copies prclDest's pixels from psoSrc, sampled at source(x, y).
template <typename Source>
bool copyPixels(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                const RECTL& rclDest, Source source) {
  if (!hasPixels(psoDst) || !hasPixels(psoSrc)) return FALSE;
  RECTL rcl;
  if (!clipped(psoDst, pco, rclDest, &rcl)) return FALSE;
  for (LONG y = rcl.top; y < rcl.bottom; ++y) {
    for (LONG x = rcl.left; x < rcl.right; ++x) {
      const POINTL s = source(x, y);
      // A source point off the source surface stops the copy with FALSE, after any pixels already
      // written.
      if (!inside(psoSrc, s.x, s.y)) return FALSE;
      // Each pixel is read in the source format, translated, and written in the target format.
      writePixel(psoDst, x, y, translate(pxlo, readPixel(psoSrc, s.x, s.y)));
    }
  }
  return TRUE;
}

bool fill(SURFOBJ* pso, CLIPOBJ* pco, const RECTL& rclTarget, ULONG color) {
  if (!hasPixels(pso)) return FALSE;
  RECTL rcl;
  if (!clipped(pso, pco, rclTarget, &rcl)) return FALSE;
  for (LONG y = rcl.top; y < rcl.bottom; ++y) {
    for (LONG x = rcl.left; x < rcl.right; ++x) writePixel(pso, x, y, color);
  }
  return TRUE;
}

BOOL copyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
              const RECTL& rclDest, const POINTL& ptlSrc) {
  // The source point moves with the target point: rclDest.left 10, ptlSrc.x 2 and x 13 read source
  // column 5.
  return copyPixels(psoDest, psoSrc, pco, pxlo, rclDest, [&](LONG x, LONG y) {
    return POINTL{ptlSrc.x + x - rclDest.left, ptlSrc.y + y - rclDest.top};
  });
}

}  // namespace

extern "C" {

BOOL EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                 RECTL* prclDest, POINTL* pptlSrc) {
  record("EngCopyBits", psoDest, psoSrc);
  // The failure check comes after record, so a forced failure is still logged.
  if (sim::engine().fails("EngCopyBits")) return FALSE;
  return copyBits(psoDest, psoSrc, pco, pxlo, *prclDest, *pptlSrc);
}

BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ* pxlo,
               RECTL* prclTrg, POINTL* pptlSrc, POINTL*, BRUSHOBJ* pbo, POINTL*, ROP4 rop4) {
  record("EngBitBlt", psoTrg, psoSrc);
  switch (rop4) {
    case kRopSrcCopy:
      return copyBits(psoTrg, psoSrc, pco, pxlo, *prclTrg, *pptlSrc);
    case kRopPatCopy:
      // PATCOPY only uses the brush's solid colour; no pattern brush is drawn.
      return fill(psoTrg, pco, *prclTrg, pbo->iSolidColor);
    case kRopBlackness:
      return fill(psoTrg, pco, *prclTrg, 0);
    case kRopWhiteness:
      // All ones, cut down by writePixel to the target's pixel size.
      return fill(psoTrg, pco, *prclTrg, 0xFFFFFFFF);
    default:
      return FALSE;
  }
}

BOOL EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ* pxlo,
                   COLORADJUSTMENT*, POINTL*, RECTL* prclDest, RECTL* prclSrc, POINTL*, ULONG) {
  record("EngStretchBlt", psoDest, psoSrc);
  const RECTL d = *prclDest;
  const RECTL s = *prclSrc;
  const LONG dw = d.right - d.left;
  const LONG dh = d.bottom - d.top;
  // An empty or inverted target is refused here, which also keeps dw and dh from being zero in the
  // divisions below.
  if (dw <= 0 || dh <= 0) return FALSE;
  // Nearest neighbour: each target pixel takes the source pixel its centre falls on.
  return copyPixels(psoDest, psoSrc, pco, pxlo, d, [&](LONG x, LONG y) {
    // Target width 4 from source width 2 maps offsets 0 to 3 onto source offsets 0, 0, 1, 1.
    return POINTL{s.left + (x - d.left) * (s.right - s.left) / dw,
                  s.top + (y - d.top) * (s.bottom - s.top) / dh};
  });
}

BOOL EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL*, MIX) {
  record("EngPaint", pso);
  // The area to paint is the clip's bounds, so without a clip there is nothing to paint.
  if (!pco) return FALSE;
  return fill(pso, pco, pco->rclBounds, pbo->iSolidColor);
}

BOOL EngLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
               RECTL*, MIX) {
  record("EngLineTo", pso);
  if (!hasPixels(pso)) return FALSE;
  RECTL bounds;
  // The surface bounds, cut down by a rectangular clip; a complex clip refuses the line.
  if (!clipped(pso, pco, {0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy}, &bounds)) return FALSE;
  // Bresenham; like every GDI line it leaves out its last pixel.
  const LONG dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const LONG dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  LONG err = dx + dy;
  // The loop stops on reaching (x2, y2) without drawing it, so a line whose ends coincide draws
  // nothing; steps outside bounds are taken but not written.
  for (LONG x = x1, y = y1; x != x2 || y != y2;) {
    if (x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom) {
      writePixel(pso, x, y, pbo->iSolidColor);
    }
    // From (0, 0) to (3, 1): dx 3, dy -1, err 2, and the pixels drawn are (0, 0), (1, 0), (2, 1)
    // before reaching the end point.
    const LONG e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  return TRUE;
}

BOOL EngTextOut(SURFOBJ* pso, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*,
                POINTL*, MIX) {
  record("EngTextOut", pso);
  // Nothing is drawn; the result only tells whether the target has pixels, so a device surface is
  // refused.
  return hasPixels(pso);
}

BOOL EngStrokePath(SURFOBJ* pso, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*,
                   MIX) {
  record("EngStrokePath", pso);
  // Recorded only; the path is not drawn.
  return hasPixels(pso);
}

BOOL EngFillPath(SURFOBJ* pso, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG) {
  // Recorded only; the path is not filled.
  record("EngFillPath", pso);
  return hasPixels(pso);
}
}
