/*
 * Creates, completes and frees the device record. DrvEnablePDEV picks the requested mode from the
 * miniport's usable modes and copies it into the record. It then fills the engine's capability
 * records, sets up the pointer and the default palette, and adds the record to the device set.
 * DrvDisablePDEV undoes this in reverse: it leaves the set, destroys the palette and frees the
 * record.
 */
#include "capability_records.h"
#include "ddi/engine_services.h"
#include "device.h"
#include "entry_points.h"
#include "mode_list.h"
#include "palette.h"
#include "pointer.h"
#include "pool.h"
#include "trace.h"

namespace {

constexpr ULONG kExpectedLogPixels = 96;

// A request is empty only when all four of depth, width, height and frequency are 0.
bool isUnspecified(const DEVMODEW& dm) {
  return dm.dmBitsPerPel == 0 && dm.dmPelsWidth == 0 && dm.dmPelsHeight == 0 &&
         dm.dmDisplayFrequency == 0;
}

// All four fields must be equal; there is no nearest match.
bool matches(const VIDEO_MODE_INFORMATION& mode, const DEVMODEW& dm) {
  return VDispModeBitsPerPixel(mode) == dm.dmBitsPerPel && mode.VisScreenWidth == dm.dmPelsWidth &&
         mode.VisScreenHeight == dm.dmPelsHeight && mode.Frequency == dm.dmDisplayFrequency;
}

// The first accepted mode the request asks for, or null. Only the Windows 2000 engine
// may leave the request empty to ask for the first mode.
const VIDEO_MODE_INFORMATION* chooseMode(const VIDEO_MODE_INFORMATION* pModes, ULONG cModes,
                                         const DEVMODEW& dm) {
  // An empty request on the XP engine goes on to the search below and, matching nothing, fails.
  if (!VDispEngineIsXpOrLater() && isUnspecified(dm)) return &pModes[0];
  VDispTrace("Function %s ,width(%d),height(%d),frequency(%d)", "VDispInitDevice",
             dm.dmPelsWidth, dm.dmPelsHeight, dm.dmDisplayFrequency);
  for (ULONG i = 0; i < cModes; ++i) {
    if (matches(pModes[i], dm)) return &pModes[i];
  }
  return nullptr;
}

void takeMode(VDispDevice* pDev, const VIDEO_MODE_INFORMATION& mode) {
  pDev->ModeIndex = mode.ModeIndex;
  pDev->cxScreen = static_cast<LONG>(mode.VisScreenWidth);
  pDev->cyScreen = static_cast<LONG>(mode.VisScreenHeight);
  pDev->ulBitsPerPixel = VDispModeBitsPerPixel(mode);
  pDev->lDeltaScreen = static_cast<LONG>(mode.ScreenStride);
  pDev->flRed = mode.RedMask;
  pDev->flGreen = mode.GreenMask;
  pDev->flBlue = mode.BlueMask;
  // For 8-bit modes, the shift is the number of red bits the DAC lacks; for example, 6 red bits
  // give a shift of 2. Other depths use no shift.
  pDev->ulPaletteShift = pDev->ulBitsPerPixel == 8 ? 8 - mode.NumberRedBits : 0;
}

LONG VDispInitDevice(VDispDevice* pDev, const DEVMODEW& dm, GDIINFO* pGdiInfo,
                     DEVINFO* pDevInfo) {
  VIDEO_MODE_INFORMATION* pModes = nullptr;
  ULONG cModes = 0;
  LONG status = VDispMPGetVideoModes(pDev->hDriver, &pModes, &cModes);
  if (status != kStatusOk) return status;

  const VIDEO_MODE_INFORMATION* pChosen = chooseMode(pModes, cModes, dm);
  VIDEO_MODE_INFORMATION mode = {};
  // Copied before the list is freed, because pChosen points into it.
  if (pChosen) mode = *pChosen;
  EngFreeMem(pModes);
  if (!pChosen) {
    VDispTrace("can't support requested mode %dx%d@%dbpp(%dHz)!", dm.dmPelsWidth,
               dm.dmPelsHeight, dm.dmBitsPerPel, dm.dmDisplayFrequency);
    return kStatusModeNotOffered;
  }
  VDispTrace("match for requested mode %dx%d@%dbpp(%dHz)", mode.VisScreenWidth,
             mode.VisScreenHeight, mode.BitsPerPlane, mode.Frequency);
  takeMode(pDev, mode);

  // A value other than 96 is only traced, then passed on to VDispFillGdiInfo as requested.
  if (dm.dmLogPixels != kExpectedLogPixels) {
    VDispTrace("requested logical pixel res %d isn't 96", dm.dmLogPixels);
  }
  VDispFillGdiInfo(pDev, mode, dm.dmLogPixels, pGdiInfo);
  VDispFillDevInfo(pDev, pDevInfo);
  return kStatusOk;
}

void copyPrefix(void* pDst, ULONG cjDst, const void* pSrc, ULONG cjSrc) {
  copyBytes(pDst, pSrc, cjDst < cjSrc ? cjDst : cjSrc);
}

}  // namespace

DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG, HSURF*, ULONG cjCaps, ULONG* pdevcaps,
                     ULONG cjDevInfo, DEVINFO* pdi, HDEV, LPWSTR, HANDLE hDriver) {
  VDispTraceCalled("VDispDrvEnablePDEV");
  // Zeroed, so every handle and pointer in the record starts null.
  auto* pDev = static_cast<VDispDevice*>(VDispAlloc(FL_ZERO_MEMORY, sizeof(VDispDevice)));
  if (!pDev) {
    VDispTraceText("EngAllocMem failed!\n");
    return nullptr;
  }
  pDev->hDriver = hDriver;

  GDIINFO gdiInfo;
  DEVINFO devInfo;
  LONG status = VDispInitDevice(pDev, *pdm, &gdiInfo, &devInfo);
  if (status == kStatusOk) {
    // A pointer failure is traced but does not stop the device from being enabled.
    LONG pointerStatus = VDispInitPointerCaps(pDev, &devInfo);
    if (pointerStatus != kStatusOk) VDispTraceFailure(pointerStatus);
    status = VDispInitPalette(pDev, &devInfo);
  }
  if (status != kStatusOk) {
    VDispTraceFailure(status);
    // The record is freed before it is ever added to the device set.
    EngFreeMem(pDev);
    return nullptr;
  }
  // Set only on the XP engine.
  if (VDispEngineIsXpOrLater()) devInfo.flGraphicsCaps2 |= GCAPS2_REMOTEDRIVER;

  // Copies only as much as the engine's buffer holds, never more than the local record.
  copyPrefix(pdevcaps, cjCaps, &gdiInfo, sizeof(gdiInfo));
  copyPrefix(pdi, cjDevInfo, &devInfo, sizeof(devInfo));
  // Added last, so only fully set-up records are ever in the set.
  VDispAddDevice(pDev);
  return reinterpret_cast<DHPDEV>(pDev);
}

void DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  VDispTraceCalled("VDispDrvCompletePDEV");
  // Keeps the engine's handle for the device.
  VDispDeviceOf(dhpdev)->hdev = hdev;
}

void DrvDisablePDEV(DHPDEV dhpdev) {
  VDispTraceCalled("VDispDrvDisablePDEV");
  VDispDevice* pDev = VDispDeviceOf(dhpdev);
  // Removed first, so VDispOwnDeviceOf can never return the freed record.
  VDispRemoveDevice(pDev);
  VDispDestroyPalette(pDev);
  EngFreeMem(pDev);
}
