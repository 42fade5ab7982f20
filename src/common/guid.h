#pragma once

#include <cstdint>

// The platform's 128-bit identifier of a class (device interfaces, device
// setup classes).
struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::uint8_t data4[8] = {};

  friend bool operator==(const Guid&, const Guid&) = default;
};
