#pragma once

// The layout of an X screen as RandR shows it, as far as the program changes
// it: the screen's size, each output's CRTC (mode, place, rotation,
// transform) and the modes it offers, the primary output, the modes the
// server knows, and the monitor the program adds. Kept as text, one value a
// line, so that a record of it can be read back (and by a person).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SnapshotOutput {
  // 16.16 fixed point, row by row: the identity.
  static constexpr std::array<std::int32_t, 9> kIdentity{65536, 0, 0, 0, 65536, 0, 0, 0, 65536};

  std::string name;
  bool on = false;  // shown by a CRTC; the fields up to `filter` hold only then
  std::uint32_t crtc = 0;
  std::uint32_t mode = 0;
  std::string modeName;
  int width = 0;  // the mode's size
  int height = 0;
  int x = 0;
  int y = 0;
  std::uint16_t rotation = 1;  // RandR's rotation and reflection bits
  std::array<std::int32_t, 9> transform = kIdentity;
  std::string filter;
  std::vector<std::uint32_t> offers;  // the modes of the output

  friend bool operator==(const SnapshotOutput&, const SnapshotOutput&) = default;
};

struct LayoutSnapshot {
  // Ties the record to the X server it was made on.
  std::string token;
  int width = 0;  // the screen's
  int height = 0;
  std::string primary;  // empty: no primary output
  std::string monitor;  // the monitor the program adds
  std::vector<std::uint32_t> modes;  // every mode the server knew
  std::vector<SnapshotOutput> outputs;

  friend bool operator==(const LayoutSnapshot&, const LayoutSnapshot&) = default;
};

std::string formatSnapshot(const LayoutSnapshot& layout);
// False, with `error` saying where, when `text` is not a layout formatSnapshot wrote.
bool parseSnapshot(std::string_view text, LayoutSnapshot& out, std::string& error);
// One line for the log: the screen, the primary and each output's place.
std::string describeSnapshot(const LayoutSnapshot& layout);
