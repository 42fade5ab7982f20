#pragma once

// Pool memory and byte helpers: the driver allocates only through the engine.
#include "ddi/engine_services.h"

inline constexpr ULONG kPoolTag = 0x62764444;  // "DDvb" in memory

inline void* VDispAlloc(ULONG flags, ULONG size) { return EngAllocMem(flags, size, kPoolTag); }

inline void zeroBytes(void* p, size_t n) { __builtin_memset(p, 0, n); }
inline void fillBytes(void* p, BYTE value, size_t n) { __builtin_memset(p, value, n); }
inline void copyBytes(void* dst, const void* src, size_t n) { __builtin_memcpy(dst, src, n); }
