#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A parsed panelctl command line.
struct Options {
  std::string command;
  std::vector<std::string> pictures;
  std::string conversion;  // empty: chosen by the picture's size (show only)
  std::string out;
  std::optional<std::array<std::uint8_t, 6>> thresholds;
  bool help = false;
  bool version = false;
};

// Parses argv; on failure returns false with a message naming the problem.
bool parseOptions(int argc, char** argv, Options& out, std::string& error);

// "t0,t1,t2,t3,t4,t5", each 0..255.
bool parseThresholds(const std::string& text, std::array<std::uint8_t, 6>& out);

extern const char* const kUsage;
