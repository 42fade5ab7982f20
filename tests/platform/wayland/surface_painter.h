#pragma once

// A client of the test's Wayland session that changes what the screen shows
// as a user's program would: one window without decorations, which sway
// tiles over the whole output, drawn in rectangles of colour. Every call
// returns once the compositor has shown the change.

#include <cstdint>
#include <memory>

struct PainterState;

class SurfacePainter {
 public:
  SurfacePainter();
  ~SurfacePainter();
  SurfacePainter(const SurfacePainter&) = delete;
  SurfacePainter& operator=(const SurfacePainter&) = delete;

  // False when the window could not be made; then nothing is drawn.
  bool ok() const;
  int width() const;
  int height() const;
  // Colours are 0x00RRGGBB.
  void fill(int x, int y, int width, int height, std::uint32_t colour);

 private:
  std::unique_ptr<PainterState> s_;
};
