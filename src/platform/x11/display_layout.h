#pragma once

// The layout of an X screen's outputs as plain values, and the rules by which
// the program arranges it: sizes in the desktop's orientation, neighbours that
// keep their distance when an output changes size, the extension display right
// of the rightmost output, the scaling that brings a mode to another size.
// Nothing here talks to the X server.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// An enabled output: its mode (the mode's own size, before rotation), place,
// rotation and reflection (RandR's bits), and whether it is the primary.
struct OutputLayout {
  std::string name;
  int x = 0;
  int y = 0;
  int modeWidth = 0;
  int modeHeight = 0;
  std::uint32_t refreshMilliHz = 0;
  std::uint16_t rotation = 1;
  bool primary = false;
  friend bool operator==(const OutputLayout&, const OutputLayout&) = default;
};

// A RandR monitor the program added over the screen.
struct MonitorLayout {
  std::string name;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const MonitorLayout&, const MonitorLayout&) = default;
};

// A screen's layout: every enabled output and the monitors of the program's.
struct DisplayLayout {
  std::vector<OutputLayout> outputs;
  std::vector<MonitorLayout> monitors;
  friend bool operator==(const DisplayLayout&, const DisplayLayout&) = default;
};

struct LayoutSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const LayoutSize&, const LayoutSize&) = default;
};

struct LayoutRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int right() const { return x + width; }
  int bottom() const { return y + height; }
  friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

// The panel's picture sizes: what the extension display takes, and what an
// output is given where it lacks them, in a mode made at this rate.
inline constexpr LayoutSize kPanelSizes[] = {{800, 600}, {600, 800}, {1600, 1200}, {1200, 1600}};
inline constexpr std::uint32_t kMadeModeHz = 60;

bool isPanelSize(LayoutSize size);

// RandR's rotation bits.
inline constexpr std::uint16_t kRotateNone = 1;
inline constexpr std::uint16_t kRotate90 = 2;
inline constexpr std::uint16_t kRotate180 = 4;
inline constexpr std::uint16_t kRotate270 = 8;

// The size a mode takes on the desktop under this rotation: a quarter turn
// swaps the sides. It is its own inverse: the mode for a desktop size.
LayoutSize desktopSize(LayoutSize mode, std::uint16_t rotation);

// A size an output offers, at this rate.
struct OfferedSize {
  LayoutSize size;
  std::uint32_t hz = 0;
  friend bool operator==(const OfferedSize&, const OfferedSize&) = default;
};

// What an output with these modes (their own sizes) offers the desktop under
// `rotation`: each mode in the desktop's orientation, so that it compares with
// the output's current size, then each panel size it lacks, to be made when
// asked for.
std::vector<OfferedSize> offeredSizes(const std::vector<OfferedSize>& modes, std::uint16_t rotation);

// Where the rectangles that lay wholly right of (or below) `before` go when it
// becomes `after`: they keep their distance from its right (bottom) edge.
// Others stay.
std::vector<LayoutRect> keepNeighbours(const std::vector<LayoutRect>& others, LayoutRect before,
                                       LayoutRect after);

// A display of `size` right of the rightmost rectangle, level with its top
// (the highest of those that end equally far right); at (0, 0) for none.
LayoutRect rightOfRightmost(const std::vector<LayoutRect>& outputs, LayoutSize size);

// A RandR transform (16.16 fixed point, row by row) that shows a desktop area
// of `desktop` on an output whose mode, under `rotation`, covers
// desktopSize(mode, rotation). The server applies it after the rotation. The
// scale is rounded down so that the area the server derives comes out at
// `desktop`, not a pixel more.
std::array<std::int32_t, 9> scalingTransform(LayoutSize mode, std::uint16_t rotation,
                                             LayoutSize desktop);

// The identity transform.
std::array<std::int32_t, 9> identityTransform();
