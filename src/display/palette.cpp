/*
 * Creates and destroys the device's default palette and programs the colour registers. Eight-bit
 * modes get an indexed 256-entry palette whose entries stay in pDev->pPal. Other depths get a
 * bitfield palette built from the mode's colour masks. VDispLoadDefaultColorRegisters and
 * DrvSetPalette both shift each colour down by pDev->ulPaletteShift before sending it to the
 * miniport. That scaling suits a DAC with fewer bits per primary.
 */
#include "palette.h"

#include "ddi/engine_services.h"
#include "entry_points.h"
#include "miniport.h"
#include "pool.h"
#include "trace.h"

namespace {

constexpr ULONG kPaletteEntries = kColorRegisterCount;
// The fixed colours fill the first and last ten of the 256 entries.
constexpr ULONG kWindowsColors = 10;

// The ten fixed colours at each end of the system palette.
constexpr VIDEO_CLUTDATA kLowColors[kWindowsColors] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0},
};
constexpr VIDEO_CLUTDATA kHighColors[kWindowsColors] = {
    {255, 255, 255, 0}, {0, 255, 255, 0},   {255, 0, 255, 0},   {0, 0, 255, 0},
    {255, 255, 0, 0},   {0, 255, 0, 0},     {255, 0, 0, 0},     {128, 128, 128, 0},
    {160, 160, 164, 0}, {255, 251, 240, 0},
};

// A cube of 8 red x 8 green x 4 blue levels, with the fixed colours laid over its ends.
void fillDefaultEntries(VIDEO_CLUTDATA* pEntries) {
  // Entry i gets red (i%8)*32, green ((i/8)%8)*32 and blue (i/64)*64. For example, i=100 gives red
  // 128, green 128 and blue 64.
  for (ULONG i = 0; i < kPaletteEntries; ++i) {
    pEntries[i] = {static_cast<UCHAR>((i % 8) * 32), static_cast<UCHAR>(((i / 8) % 8) * 32),
                   static_cast<UCHAR>((i / 64) * 64), 0};
  }
  // Overwrites entries 0 to 9 with the low colours. It also fills entries 255 down to 246 with the
  // high colours, so white lands at 255.
  for (ULONG j = 0; j < kWindowsColors; ++j) {
    pEntries[j] = kLowColors[j];
    pEntries[kPaletteEntries - 1 - j] = kHighColors[j];
  }
}

// The DAC may have fewer than 8 bits per primary.
void scaleToDac(VIDEO_CLUTDATA& entry, ULONG shift) {
  // With a 6-bit DAC the shift is 2, so 255 becomes 63 and 128 becomes 32.
  entry.Red = static_cast<UCHAR>(entry.Red >> shift);
  entry.Green = static_cast<UCHAR>(entry.Green >> shift);
  entry.Blue = static_cast<UCHAR>(entry.Blue >> shift);
  entry.Unused = 0;
}

LONG createBitfieldPalette(VDispDevice* pDev) {
  // The palette comes from the mode's red, green and blue masks. No entries are needed.
  pDev->hpalDefault =
      EngCreatePalette(PAL_BITFIELDS, 0, nullptr, pDev->flRed, pDev->flGreen, pDev->flBlue);
  VDispTrace("Called function %s , EngCreatePalette", "VDispInitPalette");
  if (!pDev->hpalDefault) {
    VDispTraceText("EngCreatePalette failed");
    // A failed palette creation is reported as kStatusBadMapping.
    return kStatusBadMapping;
  }
  return kStatusOk;
}

LONG createIndexedPalette(VDispDevice* pDev) {
  auto* pEntries =
      static_cast<VIDEO_CLUTDATA*>(VDispAlloc(0, kPaletteEntries * sizeof(VIDEO_CLUTDATA)));
  if (!pEntries) {
    VDispTraceText("not enough memory!");
    return kStatusNoMemory;
  }
  fillDefaultEntries(pEntries);
  // Each VIDEO_CLUTDATA is passed to the engine as one ULONG.
  pDev->hpalDefault = EngCreatePalette(PAL_INDEXED, kPaletteEntries,
                                       reinterpret_cast<ULONG*>(pEntries), 0, 0, 0);
  if (!pDev->hpalDefault) {
    VDispTraceText("EngCreatePalette failed");
    // On failure the entries are freed here. On success they stay in pPal until
    // VDispDestroyPalette.
    EngFreeMem(pEntries);
    return kStatusBadMapping;
  }
  pDev->pPal = pEntries;
  return kStatusOk;
}

}  // namespace

LONG VDispInitPalette(VDispDevice* pDev, DEVINFO* pDevInfo) {
  // Only 8 bits per pixel gets an indexed palette; every other depth gets bitfields.
  LONG status =
      pDev->ulBitsPerPixel == 8 ? createIndexedPalette(pDev) : createBitfieldPalette(pDev);
  if (status == kStatusOk) pDevInfo->hpalDefault = pDev->hpalDefault;
  return status;
}

void VDispDestroyPalette(VDispDevice* pDev) {
  // Each handle is nulled after release, so a second call does nothing.
  if (pDev->hpalDefault) {
    EngDeletePalette(pDev->hpalDefault);
    VDispTrace("Called function %s, EngDeletePalette", "VDispDestroyPalette");
    pDev->hpalDefault = nullptr;
  }
  if (pDev->pPal) {
    VDispTrace("Called function %s, EngFreeMem pPalette", "VDispDestroyPalette");
    EngFreeMem(pDev->pPal);
    pDev->pPal = nullptr;
  }
}

LONG VDispLoadDefaultColorRegisters(VDispDevice* pDev) {
  // Needs the entries kept by createIndexedPalette; without them nothing is sent.
  if (pDev->ulBitsPerPixel != 8 || !pDev->pPal) return kStatusNoUsableMode;
  ColorRegisters clut = {};
  clut.NumEntries = kPaletteEntries;
  clut.FirstEntry = 0;
  // Copies the stored entries, so the default palette itself is never scaled.
  for (ULONG i = 0; i < kPaletteEntries; ++i) {
    clut.LookupTable[i] = pDev->pPal[i];
    scaleToDac(clut.LookupTable[i], pDev->ulPaletteShift);
  }
  return VDispMPSetColorRegisters(pDev, &clut);
}

BOOL DrvSetPalette(DHPDEV dhpdev, PALOBJ* ppalo, FLONG, ULONG iStart, ULONG cColors) {
  VDispDevice* pDev = VDispDeviceOf(dhpdev);
  // The request holds at most 256 entries; more would overrun it.
  if (cColors > kColorRegisterCount) return FALSE;
  ColorRegisters clut = {};
  clut.NumEntries = static_cast<USHORT>(cColors);
  clut.FirstEntry = static_cast<USHORT>(iStart);
  // The engine writes the colours straight into LookupTable. A short count fails the whole call.
  if (PALOBJ_cGetColors(ppalo, iStart, cColors, reinterpret_cast<ULONG*>(clut.LookupTable)) !=
      cColors) {
    VDispTraceText("PALOBJ_cGetColors failed");
    return FALSE;
  }
  // Only the cColors entries fetched are scaled. NumEntries tells the miniport how many of the
  // table's entries to use.
  for (ULONG i = 0; i < cColors; ++i) scaleToDac(clut.LookupTable[i], pDev->ulPaletteShift);
  return VDispMPSetColorRegisters(pDev, &clut) == kStatusOk ? TRUE : FALSE;
}
