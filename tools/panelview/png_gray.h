#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace panelview {

// Writes an 8-bit gray PNG; false when the file cannot be written.
bool writeGrayPng(const std::string& path, const std::vector<std::uint8_t>& pixels, int width,
                  int height);

}  // namespace panelview
