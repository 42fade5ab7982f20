/*
 * Builds the GDIINFO and DEVINFO records the engine asks for from the device's pixel depth and
 * screen size and from the chosen mode record. Each fill zeroes its whole record first, so any
 * field not set here stays 0. At 8 bits per pixel the device counts as palettized, which changes
 * the color counts and the graphics capabilities.
 */
#include "capability_records.h"

#include "ddi/engine_objects.h"
#include "pool.h"

namespace {

constexpr ULONG kPaletteColors8bpp = 20;
constexpr ULONG kPaletteRegisters8bpp = 256;
constexpr ULONG kAllColors = 0xFFFFFFFF;
constexpr LDECI4 kGamma = 20000;
constexpr USHORT kDitherSize = 8;

// The formats run in the same order as the depths 8, 16, 24, 32.
ULONG depthStep(ULONG bitsPerPixel) { return bitsPerPixel / 8 - 1; }

struct FontChoice {
  LONG height;
  LONG width;
  LONG weight;
  BYTE clipPrecision;
  BYTE quality;
  BYTE pitchAndFamily;
  const WCHAR* face;
};

// Zeroing first means the face copy always leaves a terminating zero. The copy stops at the
// source's terminator or after LF_FACESIZE - 1 = 31 characters.
void fillFont(LOGFONTW& font, const FontChoice& choice) {
  zeroBytes(&font, sizeof(font));
  font.lfHeight = choice.height;
  font.lfWidth = choice.width;
  font.lfWeight = choice.weight;
  font.lfClipPrecision = choice.clipPrecision;
  font.lfQuality = choice.quality;
  font.lfPitchAndFamily = choice.pitchAndFamily;
  for (int i = 0; choice.face[i] != 0 && i < LF_FACESIZE - 1; ++i) font.lfFaceName[i] = choice.face[i];
}

}  // namespace

void VDispFillGdiInfo(const VDispDevice* pDev, const VIDEO_MODE_INFORMATION& mode,
                      ULONG ulLogPixels, GDIINFO* pGdiInfo) {
  const bool palettized = pDev->ulBitsPerPixel == 8;
  GDIINFO& gi = *pGdiInfo;
  zeroBytes(&gi, sizeof(gi));
  gi.ulVersion = VDispEngineIsXpOrLater() ? GDI_DRIVER_VERSION_5001 : GDI_DRIVER_VERSION_4001;
  gi.ulTechnology = DT_RASDISPLAY;
  gi.ulHorzSize = mode.XMillimeter;
  gi.ulVertSize = mode.YMillimeter;
  gi.ulHorzRes = pDev->cxScreen;
  gi.ulVertRes = pDev->cyScreen;
  gi.cBitsPixel = pDev->ulBitsPerPixel;
  gi.cPlanes = mode.NumberOfPlanes;
  // At 8 bpp the device reports 20 colors out of 256 palette registers; at any other depth the
  // count is all ones and ulNumPalReg is 0.
  gi.ulNumColors = palettized ? kPaletteColors8bpp : kAllColors;
  gi.ulLogPixelsX = ulLogPixels;
  gi.ulLogPixelsY = ulLogPixels;
  gi.flTextCaps = TC_RA_ABLE;
  gi.ulDACRed = mode.NumberRedBits;
  gi.ulDACGreen = mode.NumberGreenBits;
  gi.ulDACBlue = mode.NumberBlueBits;
  gi.ulAspectX = 36;
  gi.ulAspectY = 36;
  gi.ulAspectXY = 51;
  gi.xStyleStep = 1;
  gi.yStyleStep = 1;
  gi.denStyleStep = 3;
  gi.ulNumPalReg = palettized ? kPaletteRegisters8bpp : 0;
  gi.ciDevice.Red = {6700, 3300, 0};
  gi.ciDevice.Green = {2100, 7100, 0};
  gi.ciDevice.Blue = {1400, 800, 0};
  gi.ciDevice.AlignmentWhite = {3127, 3290, 0};
  gi.ciDevice.RedGamma = kGamma;
  gi.ciDevice.GreenGamma = kGamma;
  gi.ciDevice.BlueGamma = kGamma;
  gi.ulPrimaryOrder = PRIMARY_ORDER_CBA;
  gi.ulHTPatternSize = HT_PATSIZE_4x4_M;
  // depthStep maps 8, 16, 24 and 32 bpp to 0 through 3, so at 32 bpp this gives HT_FORMAT_8BPP + 3
  // = 7.
  gi.ulHTOutputFormat = HT_FORMAT_8BPP + depthStep(pDev->ulBitsPerPixel);
  gi.flHTFlags = HT_FLAG_ADDITIVE_PRIMS;
  gi.ulVRefresh = mode.Frequency;
  gi.ulPhysicalPixelCharacteristics = PPC_UNDEFINED;
  gi.ulPhysicalPixelGamma = PPG_DEFAULT;
}

void VDispFillDevInfo(const VDispDevice* pDev, DEVINFO* pDevInfo) {
  const bool palettized = pDev->ulBitsPerPixel == 8;
  DEVINFO& di = *pDevInfo;
  zeroBytes(&di, sizeof(di));
  di.flGraphicsCaps = GCAPS_OPAQUERECT;
  if (palettized) di.flGraphicsCaps |= GCAPS_PALMANAGED | GCAPS_COLOR_DITHER;
  fillFont(di.lfDefaultFont, {16, 7, 700, 0, 0, 2, u"System"});
  fillFont(di.lfAnsiVarFont, {12, 9, 400, 2, 2, 2, u"MS Sans Serif"});
  fillFont(di.lfAnsiFixFont, {12, 9, 400, 2, 2, 1, u"Courier"});
  di.cFonts = 0;
  // The same step over the consecutive BMF values: at 16 bpp it gives BMF_8BPP + 1 = BMF_16BPP
  // (4).
  di.iDitherFormat = BMF_8BPP + depthStep(pDev->ulBitsPerPixel);
  di.cxDither = kDitherSize;
  di.cyDither = kDitherSize;
  di.flGraphicsCaps2 = 0;
}
