#pragma once

// Base types of the Windows driver interfaces, with the sizes of 64-bit Windows
// (LLP64): LONG and ULONG stay 32 bits wide on an LP64 host too.
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

using BYTE = uint8_t;
using UCHAR = uint8_t;
using WORD = uint16_t;
using USHORT = uint16_t;
using SHORT = int16_t;
using WCHAR = char16_t;
using LONG = int32_t;
using ULONG = uint32_t;
using DWORD = uint32_t;
using BOOL = int32_t;
using FLONG = ULONG;
using MIX = ULONG;
using ROP4 = ULONG;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using PVOID = void*;
using HANDLE = void*;
using LPWSTR = WCHAR*;
using PCHAR = char*;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;
inline constexpr DWORD NO_ERROR = 0;

// Opaque handles: distinct pointer types, pointer-sized as published.
struct HSURF__;
struct HDEV__;
struct DHPDEV__;
struct DHSURF__;
struct HPALETTE__;
using HSURF = HSURF__*;
using HBITMAP = HSURF__*;
using HDEV = HDEV__*;
using DHPDEV = DHPDEV__*;
using DHSURF = DHSURF__*;
using HPALETTE = HPALETTE__*;

struct POINTL {
  LONG x;
  LONG y;
};
static_assert(sizeof(POINTL) == 8);

struct SIZEL {
  LONG cx;
  LONG cy;
};
static_assert(sizeof(SIZEL) == 8);

struct RECTL {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
static_assert(sizeof(RECTL) == 16);

static_assert(sizeof(PVOID) == 8, "the declarations follow 64-bit Windows");
