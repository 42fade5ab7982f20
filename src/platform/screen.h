#pragma once

// Screen copies and the pointer: a copy of one display's pixels into a bitmap,
// its retrieval as a 24-bit picture, and the cursor's position and image.

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

// A display context or a bitmap; 0 means none. Every one made is released.
using ScreenObject = std::uintptr_t;

struct Point {
  int x = 0;
  int y = 0;
};

// A bitmap's own pixels, 0x00RRGGBB, rows top-down, `width` pixels apart.
struct BitmapPixels {
  std::uint32_t* data = nullptr;
  int width = 0;
  int height = 0;
};

// The retrieved picture: 24 bits per pixel (blue, green, red), uncompressed,
// rows bottom-up, each row rounded up to a multiple of 4 bytes.
struct PictureDescription {
  int width = 0;
  int height = 0;
  // The columns of the lines that must be written: the rest already hold
  // what the port would write there, and a port may write them or not.
  int left = 0;
  int right = std::numeric_limits<int>::max();
};

// Bytes between two rows of a 24-bit picture of this width.
constexpr std::size_t pictureStride(int width) {
  return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
}

// The cursor at its default size. Monochrome: AND and XOR planes, 1 bit per
// pixel, the most significant bit the leftmost. Colour: the AND plane and a
// 0xAARRGGBB image, alpha meaningful only when `hasAlpha`.
struct CursorImage {
  static constexpr int kMaxSide = 64;
  static constexpr int kPlaneRowBytes = kMaxSide / 8;

  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  bool hasColour = false;
  bool hasAlpha = false;
  std::array<std::uint8_t, kPlaneRowBytes * kMaxSide> andPlane{};
  std::array<std::uint8_t, kPlaneRowBytes * kMaxSide> xorPlane{};
  std::array<std::uint32_t, kMaxSide * kMaxSide> colour{};

  static bool bit(const std::array<std::uint8_t, kPlaneRowBytes * kMaxSide>& plane, int x, int y) {
    return (plane[y * kPlaneRowBytes + x / 8] >> (7 - x % 8)) & 1;
  }
};

// What changed on a display since the port was last asked about it there.
struct ScreenChanges {
  // Why the port reports that anything may have changed.
  enum class Everything {
    No,           // it knows: only `top` to `bottom` and the cursor below
    Untracked,    // it keeps no record, or has not been asked about this display before
    NoDamage,     // the X server cannot report what is drawn
    Geometry,     // the display's place or size, or the screen's, changed
    Outputs,      // an output or its mode changed
    ScreenSaver,  // the screen saver came on or went off
    LostReport,   // a report of what was drawn may have been lost
  };

  Everything everything = Everything::Untracked;
  // Display rows top (inclusive) to bottom (exclusive), from its top-left
  // corner, that hold everything drawn; none when top >= bottom.
  int top = 0;
  int bottom = 0;
  // Display columns left (inclusive) to right (exclusive) that hold
  // everything drawn; the whole width where the port cannot tell.
  int left = 0;
  int right = std::numeric_limits<int>::max();
  // The cursor's image changed.
  bool cursorShape = true;

  bool nothingDrawn() const { return everything == Everything::No && top >= bottom; }
};

class Screen {
 public:
  virtual ~Screen() = default;
  // A context on the named display; 0 when it cannot be made.
  virtual ScreenObject openDisplay(std::string_view deviceName) = 0;
  // A bitmap of this size, compatible with the display; 0 when it cannot be made.
  virtual ScreenObject createBitmap(ScreenObject display, int width, int height) = 0;
  // Copies the whole display into the bitmap at its top-left corner, layered
  // windows included; false on failure.
  virtual bool copyDisplay(ScreenObject display, ScreenObject bitmap) = 0;
  // Copies `count` display rows from row `top` into the same rows of the
  // bitmap, which keeps its other rows; false on failure or for rows outside
  // the display or the bitmap.
  virtual bool copyRows(ScreenObject display, ScreenObject bitmap, int top, int count) = 0;
  // The bitmap's rows from `top`, `count` of them at most, to draw into: data
  // points at row `top` and height is the rows given. Data is null for no
  // bitmap or no such row.
  virtual BitmapPixels pixelRows(ScreenObject bitmap, int top, int count) = 0;
  // All of the bitmap's pixels.
  BitmapPixels pixels(ScreenObject bitmap) {
    return pixelRows(bitmap, 0, std::numeric_limits<int>::max());
  }
  // Writes `lines` lines of the described picture, from bottom-up line
  // `firstLine`, into `dest`; the picture and the bitmap are aligned at their
  // top-left corners, and picture pixels the bitmap does not cover are written
  // black. Returns the lines that hold bitmap rows, 0 on failure.
  virtual int retrieve(ScreenObject bitmap, const PictureDescription& picture, int firstLine,
                       int lines, std::span<std::uint8_t> dest) = 0;
  virtual void release(ScreenObject object) = 0;
  // The pointer in desktop coordinates.
  virtual Point cursorPosition() = 0;
  // The pointer as a capture starts: after it the port has heard of
  // everything drawn before. A port may read, in the same exchange, rows it
  // already knows were drawn, for the capture's copy to take.
  virtual Point captureMoment() { return cursorPosition(); }
  // The current cursor; false when it cannot be had.
  virtual bool currentCursor(CursorImage& out) = 0;
  // What changed on the opened display since the last call for the same
  // display, and forgets it: a capture asks first, then copies. The port may
  // know only of what happened before its last exchange with the system (a
  // capture starts with captureMoment()). A port that keeps no record reports
  // everything.
  virtual ScreenChanges takeChanges(ScreenObject display) = 0;
  // The transfer worker rests: no capture comes until it wakes. A port whose
  // pictures come from a running source may stop it meanwhile; its next
  // capture then starts it again and reports everything.
  virtual void rest() {}
};
