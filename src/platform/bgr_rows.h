#pragma once

#include <cstdint>

// Bitmap pixels 0x00RRGGBB to the bytes of a 24-bit picture row: blue, green,
// red for each of `count` pixels; the top byte is dropped. Uses SSSE3 where the
// processor has it.
void pixelsToBgrLine(const std::uint32_t* src, int count, std::uint8_t* dst);

// The portable form; the fast one gives the same bytes.
void pixelsToBgrLinePortable(const std::uint32_t* src, int count, std::uint8_t* dst);
