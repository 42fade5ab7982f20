#pragma once

// The device record: one per enabled device, handed to the engine as its DHPDEV.
#include "ddi/device_caps.h"
#include "ddi/driver_entry.h"
#include "ddi/engine_objects.h"
#include "ddi/video_requests.h"

// Status codes of the driver's helpers; they only reach the trace.
inline constexpr LONG kStatusOk = 0;
inline constexpr LONG kStatusNoMemory = -1;
inline constexpr LONG kStatusMiniportFailed = -2;
inline constexpr LONG kStatusNoUsableMode = -3;
inline constexpr LONG kStatusBadMapping = -4;
inline constexpr LONG kStatusModeNotOffered = -37;

inline constexpr ULONG kSavedBitsSlots = 4;

struct SavedBitsSlot {
  ULONG ident;   // 0 when free
  BYTE* pBits;   // rows of the saved rectangle, no padding
  ULONG cjBits;  // size of pBits, so a restore never reads past it
};

struct VDispDevice {
  VDispDevice* pNextDevice;  // the driver's set of records it created
  HANDLE hDriver;
  HDEV hdev;
  ULONG ModeIndex;
  LONG cxScreen;
  LONG cyScreen;
  ULONG ulBitsPerPixel;
  LONG lDeltaScreen;  // positive: top-down
  ULONG flRed;
  ULONG flGreen;
  ULONG flBlue;
  ULONG ulPaletteShift;
  POINTL ptlOrigin;
  POINTL ptlPointerOffset;
  VIDEO_POINTER_CAPABILITIES PointerCaps;
  VIDEO_POINTER_ATTRIBUTES* pPointerAttrs;
  ULONG cjPointerAttrs;
  POINTL ptlHotSpot;
  HPALETTE hpalDefault;
  VIDEO_CLUTDATA* pPal;
  HSURF hsurfBitmap;
  SURFOBJ* psoBitmap;
  HSURF hsurfDevice;
  ULONG iBitmapFormat;
  FLONG flHooks;
  VIDEO_MEMORY_INFORMATION MemoryInfo;
  ULONG cSSB;
  SavedBitsSlot SSB[kSavedBitsSlots];
};

// Frees the rectangles still saved; they belong to the surface being disabled.
void VDispReleaseSavedBits(VDispDevice* pDev);

inline VDispDevice* VDispDeviceOf(DHPDEV dhpdev) { return reinterpret_cast<VDispDevice*>(dhpdev); }

// The records this driver created and has not yet freed. A surface of another display
// device carries that driver's handle, which may be any value: it is compared with
// ours and never read through.
void VDispAddDevice(VDispDevice* pDev);
void VDispRemoveDevice(VDispDevice* pDev);
VDispDevice* VDispOwnDeviceOf(const SURFOBJ* pso);

// The engine's version as DrvEnableDriver received it; 0x20000 until then.
extern ULONG g_iEngineVersion;

inline bool VDispEngineIsXpOrLater() { return g_iEngineVersion >= DDI_DRIVER_VERSION_NT5_01; }
