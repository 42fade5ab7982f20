#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace panelview {

// Encodes an 8-bit gray PNG into `png`; false when it cannot.
bool encodeGrayPng(const std::vector<std::uint8_t>& pixels, int width, int height,
                   std::vector<std::uint8_t>& png);

// Writes an 8-bit gray PNG beside `path` and renames it into place, so a
// reader never sees half a file; false when the file cannot be written.
bool writeGrayPng(const std::string& path, const std::vector<std::uint8_t>& pixels, int width,
                  int height);

}  // namespace panelview
