#pragma once

#include <cstdint>

// The platform's display-mode record, reduced to what the host program reads and
// writes. `fields` says which members are set.
struct DisplayMode {
  static constexpr std::uint32_t kPosition = 0x00000020;
  static constexpr std::uint32_t kBitsPerPel = 0x00040000;
  static constexpr std::uint32_t kPelsWidth = 0x00080000;
  static constexpr std::uint32_t kPelsHeight = 0x00100000;
  static constexpr std::uint32_t kDisplayFlags = 0x00200000;
  static constexpr std::uint32_t kDisplayFrequency = 0x00400000;

  std::uint32_t fields = 0;
  std::int32_t positionX = 0;
  std::int32_t positionY = 0;
  std::uint32_t bitsPerPel = 0;
  std::uint32_t pelsWidth = 0;
  std::uint32_t pelsHeight = 0;
  std::uint32_t displayFlags = 0;
  std::uint32_t displayFrequency = 0;

  friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

// How a display takes a change: the fields set in `change` replace those of
// `base`; a depth or frequency of 0 asks for none in particular.
DisplayMode mergedMode(DisplayMode base, const DisplayMode& change);
