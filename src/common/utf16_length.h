#pragma once

#include <cstddef>
#include <string_view>

// Length in UTF-16 units of a UTF-8 text, as the platform's wide strings
// count it: one unit per character, two beyond the first plane.
inline std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}
