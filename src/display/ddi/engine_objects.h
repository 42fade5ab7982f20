/*
 * Declares the engine objects handed to a display driver's drawing calls and the flag and answer
 * values that go with them. Their sizes are pinned by static_assert to 64-bit Windows layouts, and
 * any padding is spelled out in the size comments.
 */
#pragma once

// The engine's objects that reach a display driver's drawing calls.
#include "ddi/base_types.h"

struct SURFOBJ {
  DHSURF dhsurf;
  HSURF hsurf;
  DHPDEV dhpdev;
  HDEV hdev;
  SIZEL sizlBitmap;
  ULONG cjBits;
  PVOID pvBits;
  PVOID pvScan0;
  LONG lDelta;
  ULONG iUniq;
  ULONG iBitmapFormat;
  USHORT iType;
  USHORT fjBitmap;
};
// Four handles (32 bytes) and sizlBitmap bring the offset to 40. cjBits and 4 bytes of padding
// then put pvBits at 48, and pvScan0, lDelta, iUniq, iBitmapFormat and the two USHORTs end at 80.
static_assert(sizeof(SURFOBJ) == 80);

inline constexpr USHORT STYPE_BITMAP = 0;
inline constexpr USHORT STYPE_DEVICE = 1;

// The four formats are consecutive, which the capability fill relies on when it adds a depth step
// to BMF_8BPP.
inline constexpr ULONG BMF_8BPP = 3;
inline constexpr ULONG BMF_16BPP = 4;
inline constexpr ULONG BMF_24BPP = 5;
inline constexpr ULONG BMF_32BPP = 6;
inline constexpr FLONG BMF_TOPDOWN = 0x0001;

struct CLIPOBJ {
  ULONG iUniq;
  RECTL rclBounds;
  BYTE iDComplexity;
  BYTE iFComplexity;
  BYTE iMode;
  BYTE fjOptions;
};
// iUniq, the 16-byte rclBounds and four bytes make 24, with no padding.
static_assert(sizeof(CLIPOBJ) == 24);

inline constexpr BYTE DC_TRIVIAL = 0;
inline constexpr BYTE DC_RECT = 1;
inline constexpr BYTE DC_COMPLEX = 3;

struct XLATEOBJ {
  ULONG iUniq;
  FLONG flXlate;
  USHORT iSrcType;
  USHORT iDstType;
  ULONG cEntries;
  ULONG* pulXlate;
};
// Four 32-bit fields and two USHORTs make 16, so pulXlate needs no padding.
static_assert(sizeof(XLATEOBJ) == 24);

inline constexpr FLONG XO_TRIVIAL = 0x1;
inline constexpr FLONG XO_TABLE = 0x2;

struct BRUSHOBJ {
  ULONG iSolidColor;
  PVOID pvRbrush;
  FLONG flColorType;
};
// iSolidColor is padded to 8 before pvRbrush, and flColorType is padded after it, giving 24.
static_assert(sizeof(BRUSHOBJ) == 24);

struct PALOBJ {
  ULONG ulReserved;
};
static_assert(sizeof(PALOBJ) == 4);

struct GLYPHPOS;

struct STROBJ {
  ULONG cGlyphs;
  FLONG flAccel;
  ULONG ulCharInc;
  RECTL rclBkGround;
  GLYPHPOS* pgp;
  LPWSTR pwszOrg;
};
// Three ULONGs and the RECTL make 28, which is padded to 32 before the two pointers.
static_assert(sizeof(STROBJ) == 48);

struct FONTOBJ {
  ULONG iUniq;
  ULONG iFace;
  ULONG cxMax;
  FLONG flFontType;
  ULONG_PTR iTTUniq;
  ULONG_PTR iFile;
  SIZEL sizLogResPpi;
  ULONG ulStyleSize;
  PVOID pvConsumer;
  PVOID pvProducer;
};
static_assert(sizeof(FONTOBJ) == 64);

struct PATHOBJ {
  FLONG fl;
  ULONG cCurves;
};
static_assert(sizeof(PATHOBJ) == 8);

struct XFORMOBJ {
  ULONG ulReserved;
};
static_assert(sizeof(XFORMOBJ) == 4);

// The drawing calls only pass these on; the driver never looks inside.
struct LINEATTRS;
struct COLORADJUSTMENT;

// DrvSaveScreenBits modes.
inline constexpr ULONG SS_SAVE = 0;
inline constexpr ULONG SS_RESTORE = 1;
inline constexpr ULONG SS_FREE = 2;

// DrvNotify types.
inline constexpr ULONG DN_DEVICE_ORIGIN = 2;
inline constexpr ULONG DN_DRAWING_BEGIN = 4;

// DrvDitherColor answer.
inline constexpr ULONG DCR_HALFTONE = 2;

// Drawing calls a device surface hooks.
inline constexpr FLONG HOOK_BITBLT = 0x0001;
inline constexpr FLONG HOOK_STRETCHBLT = 0x0002;
inline constexpr FLONG HOOK_TEXTOUT = 0x0008;
inline constexpr FLONG HOOK_PAINT = 0x0010;
inline constexpr FLONG HOOK_STROKEPATH = 0x0020;
inline constexpr FLONG HOOK_FILLPATH = 0x0040;
inline constexpr FLONG HOOK_LINETO = 0x0100;
inline constexpr FLONG HOOK_COPYBITS = 0x0400;

// DrvSetPointerShape flags and answers.
inline constexpr FLONG SPS_ANIMATESTART = 0x00000004;
inline constexpr FLONG SPS_ANIMATEUPDATE = 0x00000008;
inline constexpr FLONG SPS_ALPHA = 0x00000010;
// SPS_LENGTHMASK and SPS_FREQMASK select multi-bit fields of the flags rather than single flags.
inline constexpr FLONG SPS_LENGTHMASK = 0x00000F00;
inline constexpr FLONG SPS_FREQMASK = 0x000FF000;
inline constexpr ULONG SPS_ERROR = 0;
inline constexpr ULONG SPS_DECLINE = 1;
inline constexpr ULONG SPS_ACCEPT_NOEXCLUDE = 2;

// Palette kinds.
inline constexpr ULONG PAL_INDEXED = 0x1;
inline constexpr ULONG PAL_BITFIELDS = 0x2;
