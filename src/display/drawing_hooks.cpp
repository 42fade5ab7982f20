/*
 * Forwards each drawing call from the engine to the engine's own routine of the same name, so the
 * engine does all the drawing. Before forwarding, every target surface and every source surface
 * goes through VDispSubstitute. Mask surfaces, clip, translation, brush and path objects pass
 * through unchanged. Each function returns whatever the engine routine returns.
 */
#include "ddi/engine_services.h"
#include "entry_points.h"
#include "surface_substitution.h"

BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
               RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo,
               POINTL* pptlBrush, ROP4 rop4) {
  // Only the target and source surfaces are substituted; psoMask goes to the engine exactly as
  // received.
  return EngBitBlt(VDispSubstitute(psoTrg), VDispSubstitute(psoSrc), psoMask, pco, pxlo, prclTrg,
                   pptlSrc, pptlMask, pbo, pptlBrush, rop4);
}

BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                 RECTL* prclDest, POINTL* pptlSrc) {
  // The engine gets copies, so nothing it does to them reaches the caller's records.
  RECTL rclDest = *prclDest;
  // A null source point stays null for the engine, and the zero point is never passed in its
  // place.
  POINTL ptlSrc = pptlSrc ? *pptlSrc : POINTL{0, 0};
  // Handing over the local copies means the engine can write to the rectangle and the point
  // without changing the caller's.
  return EngCopyBits(VDispSubstitute(psoDest), VDispSubstitute(psoSrc), pco, pxlo, &rclDest,
                     pptlSrc ? &ptlSrc : nullptr);
}

BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                   XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                   RECTL* prclSrc, POINTL* pptlMask, ULONG iMode) {
  // As in DrvBitBlt, the mask surface and the source and destination rectangles are not
  // substituted.
  return EngStretchBlt(VDispSubstitute(psoDest), VDispSubstitute(psoSrc), psoMask, pco, pxlo, pca,
                       pptlHTOrg, prclDest, prclSrc, pptlMask, iMode);
}

BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                MIX mix) {
  // Text has a single target surface; the string, font and brush objects belong to the engine and
  // are forwarded untouched.
  return EngTextOut(VDispSubstitute(pso), pstro, pfo, pco, prclExtra, prclOpaque, pboFore,
                    pboOpaque, pptlOrg, mix);
}

BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                   POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  return EngStrokePath(VDispSubstitute(pso), ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
}

BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                 MIX mix, FLONG flOptions) {
  return EngFillPath(VDispSubstitute(pso), ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
}

BOOL DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  return EngPaint(VDispSubstitute(pso), pco, pbo, pptlBrushOrg, mix);
}

BOOL DrvLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
               RECTL* prclBounds, MIX mix) {
  return EngLineTo(VDispSubstitute(pso), pco, pbo, x1, y1, x2, y2, prclBounds, mix);
}
