#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The pointer of a screen cast that describes it beside the frames instead
// of drawing it in: its place, hot spot and image as last sent (an image is
// sent only when it changed), and the pointer as the reader last saw it,
// which is the one drawn into the frame's rows until the next look. Not
// locked: its owner's lock guards it.
class FramePointer {
 public:
  static constexpr int kMaxSide = 256;

  // Where each channel of a pixel of a sent image lies, by byte.
  struct ByteOrder {
    int alpha, red, green, blue;
  };

  FramePointer();

  // The pointer's point at (x, y) of the frame, its image's hot spot at
  // (hotX, hotY).
  void move(int x, int y, int hotX, int hotY);
  // A new image, `width` x `height` pixels of 4 bytes, rows `stride` bytes
  // apart; false (the pointer hidden) for an image larger than kMaxSide.
  bool setImage(int width, int height, const std::uint8_t* bytes, std::size_t stride, ByteOrder order);
  // No image: the pointer is invisible.
  void hide();

  // The frame rows the pointer covered at the last look and covers now,
  // [top, bottom), clipped to `frameHeight`; none (top >= bottom) when it has
  // not changed. The pointer now is the one drawn from here on.
  void takeChangedRows(int frameHeight, int& top, int& bottom);
  // Blends the pointer as last looked at over frame rows top to top + count,
  // held in `dest` `destWidth` pixels apart, `width` pixels of each.
  void draw(int top, int count, int width, std::uint32_t* dest, int destWidth) const;

 private:
  struct State {
    int left = 0;  // the image's top-left corner in the frame
    int top = 0;
    int width = 0;  // 0: nothing drawn
    int height = 0;
    std::uint64_t image = 0;  // which image, counted
    bool operator==(const State&) const = default;
  };

  State latest_;
  State shown_;
  std::vector<std::uint32_t> image_;      // 0xAARRGGBB, rows width apart
  std::vector<std::uint32_t> shownImage_;  // the image of shown_
};
