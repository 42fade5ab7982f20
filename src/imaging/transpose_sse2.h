#pragma once

#include <cstdint>

// The portrait tile turn of PixelKernels::transpose8 in SSE2, which every x86-64
// processor has; the SSE4.1 and AVX2 sets share it.
void transpose8Sse2(const std::uint8_t* tile, int tileStride, int n, std::uint8_t* dst, int dstStride);
