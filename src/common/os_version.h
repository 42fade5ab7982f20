/*
 * Declares the extended operating-system version record the program fills and reads: version
 * numbers, platform id, service-pack text and numbers, suite mask and product type.
 */
#pragma once

#include <cstdint>
#include <string>

// The extended operating-system version record.
struct OsVersionInfo {
  static constexpr std::uint32_t kRecordSize = 284;

  std::uint32_t size = 0;
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  std::uint32_t platformId = 0;
  std::string servicePack;
  std::uint16_t servicePackMajor = 0;
  std::uint16_t servicePackMinor = 0;
  std::uint16_t suiteMask = 0;
  std::uint8_t productType = 0;
};
