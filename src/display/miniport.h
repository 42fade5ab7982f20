#pragma once

// Requests to the video miniport. Each returns kStatusOk or kStatusMiniportFailed
// (also for an answer of an unexpected size), as noted.
#include "device.h"

inline constexpr ULONG kColorRegisterCount = 256;

// What IOCTL_VIDEO_SET_COLOR_REGISTERS receives: a VIDEO_CLUT header, 256 entries
// and four trailing bytes the miniport ignores.
struct ColorRegisters {
  USHORT NumEntries;
  USHORT FirstEntry;
  VIDEO_CLUTDATA LookupTable[kColorRegisterCount];
  ULONG Unused;
};
static_assert(sizeof(ColorRegisters) == 1032);
static_assert(offsetof(ColorRegisters, LookupTable) == offsetof(VIDEO_CLUT, LookupTable));

LONG VDispMPRequest(HANDLE hDriver, DWORD code, PVOID pvIn, DWORD cjIn, PVOID pvOut, DWORD cjOut,
                    DWORD* pcjReturned);

LONG VDispMPSetCurrentMode(VDispDevice* pDev);
LONG VDispMPResetDevice(VDispDevice* pDev);
LONG VDispMPSetColorRegisters(VDispDevice* pDev, ColorRegisters* pClut);

// Maps the frame buffer into pDev->MemoryInfo. kStatusBadMapping when the frame buffer
// does not start the video memory; the mapping is then kept so the caller can undo it.
LONG VDispMPMapMemory(VDispDevice* pDev);
LONG VDispMPUnmapMemory(VDispDevice* pDev);

// Fills pDev->PointerCaps; they stay zero on failure.
LONG VDispMPGetPointerCaps(VDispDevice* pDev);
LONG VDispMPSetPointerAttrs(VDispDevice* pDev);
LONG VDispMPSetPointerPosition(VDispDevice* pDev, SHORT column, SHORT row);
LONG VDispMPDisablePointer(VDispDevice* pDev);
