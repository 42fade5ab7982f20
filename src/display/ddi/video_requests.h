/*
 * Declares the miniport request codes and the records exchanged with them, with sizes pinned to
 * 64-bit Windows. Some records end in a one-element array that begins a longer trailing table, so
 * a caller allocates the struct size plus the extra entries.
 */
#pragma once

// The standard video miniport requests and their records.
#include "ddi/base_types.h"

// The codes follow the Windows CTL_CODE layout: device type 0x23 sits in the upper word and the
// function number is shifted left two bits. 0x230400 is therefore function 0x100, and 0x23040C is
// 0x103.
inline constexpr DWORD IOCTL_VIDEO_QUERY_AVAIL_MODES = 0x230400;
inline constexpr DWORD IOCTL_VIDEO_QUERY_NUM_AVAIL_MODES = 0x230404;
inline constexpr DWORD IOCTL_VIDEO_SET_CURRENT_MODE = 0x23040C;
inline constexpr DWORD IOCTL_VIDEO_RESET_DEVICE = 0x230410;
inline constexpr DWORD IOCTL_VIDEO_SET_COLOR_REGISTERS = 0x23041C;
inline constexpr DWORD IOCTL_VIDEO_DISABLE_POINTER = 0x23043C;
inline constexpr DWORD IOCTL_VIDEO_SET_POINTER_ATTR = 0x230440;
inline constexpr DWORD IOCTL_VIDEO_SET_POINTER_POSITION = 0x230448;
inline constexpr DWORD IOCTL_VIDEO_QUERY_POINTER_CAPABILITIES = 0x230450;
inline constexpr DWORD IOCTL_VIDEO_MAP_VIDEO_MEMORY = 0x230458;
inline constexpr DWORD IOCTL_VIDEO_UNMAP_VIDEO_MEMORY = 0x23045C;

struct VIDEO_NUM_MODES {
  // ModeInformationLength is the byte size of one mode record, so the mode list needs NumModes
  // times that.
  ULONG NumModes;
  ULONG ModeInformationLength;
};
static_assert(sizeof(VIDEO_NUM_MODES) == 8);

struct VIDEO_MODE_INFORMATION {
  ULONG Length;
  ULONG ModeIndex;
  ULONG VisScreenWidth;
  ULONG VisScreenHeight;
  ULONG ScreenStride;
  ULONG NumberOfPlanes;
  ULONG BitsPerPlane;
  ULONG Frequency;
  ULONG XMillimeter;
  ULONG YMillimeter;
  ULONG NumberRedBits;
  ULONG NumberGreenBits;
  ULONG NumberBlueBits;
  ULONG RedMask;
  ULONG GreenMask;
  ULONG BlueMask;
  ULONG AttributeFlags;
  ULONG VideoMemoryBitmapWidth;
  ULONG VideoMemoryBitmapHeight;
  ULONG DriverSpecificAttributeFlags;
};
static_assert(sizeof(VIDEO_MODE_INFORMATION) == 80);

inline constexpr ULONG VIDEO_MODE_GRAPHICS = 0x02;
inline constexpr ULONG VIDEO_MODE_BANKED = 0x80;

struct VIDEO_MODE {
  ULONG RequestedMode;
};
static_assert(sizeof(VIDEO_MODE) == 4);

struct VIDEO_MEMORY {
  PVOID RequestedVirtualAddress;
};
static_assert(sizeof(VIDEO_MEMORY) == 8);

struct VIDEO_MEMORY_INFORMATION {
  PVOID VideoRamBase;
  ULONG VideoRamLength;
  PVOID FrameBufferBase;
  ULONG FrameBufferLength;
};
// Each PVOID is 8-aligned, so each ULONG length carries 4 bytes of padding, giving 32.
static_assert(sizeof(VIDEO_MEMORY_INFORMATION) == 32);

struct VIDEO_CLUTDATA {
  UCHAR Red;
  UCHAR Green;
  UCHAR Blue;
  UCHAR Unused;
};
static_assert(sizeof(VIDEO_CLUTDATA) == 4);

struct VIDEO_CLUT {
  USHORT NumEntries;
  USHORT FirstEntry;
  // LookupTable[1] begins a NumEntries-long table. One entry gives 8 bytes, so n entries take 4 +
  // 4 * n bytes.
  union {
    VIDEO_CLUTDATA RgbArray;
    ULONG RgbLong;
  } LookupTable[1];
};
static_assert(sizeof(VIDEO_CLUT) == 8);

struct VIDEO_POINTER_CAPABILITIES {
  ULONG Flags;
  ULONG MaxWidth;
  ULONG MaxHeight;
  ULONG HWPtrBitmapStart;
  ULONG HWPtrBitmapEnd;
};
static_assert(sizeof(VIDEO_POINTER_CAPABILITIES) == 20);

struct VIDEO_POINTER_ATTRIBUTES {
  ULONG Flags;
  ULONG Width;
  ULONG Height;
  ULONG WidthInBytes;
  ULONG Enable;
  SHORT Column;
  SHORT Row;
  UCHAR Pixels[1];
};
static_assert(sizeof(VIDEO_POINTER_ATTRIBUTES) == 28);
// Five ULONGs and two SHORTs put Pixels at 24, and the 25 bytes round up to 28 for ULONG
// alignment.
static_assert(offsetof(VIDEO_POINTER_ATTRIBUTES, Pixels) == 24);

struct VIDEO_POINTER_POSITION {
  SHORT Column;
  SHORT Row;
};
static_assert(sizeof(VIDEO_POINTER_POSITION) == 4);

inline constexpr ULONG VIDEO_MODE_ASYNC_POINTER = 0x01;
inline constexpr ULONG VIDEO_MODE_MONO_POINTER = 0x02;
inline constexpr ULONG VIDEO_MODE_COLOR_POINTER = 0x04;
inline constexpr ULONG VIDEO_MODE_ANIMATE_START = 0x08;
inline constexpr ULONG VIDEO_MODE_ANIMATE_UPDATE = 0x10;
