#pragma once

#include <cstdint>

#include "imaging/frame_format.h"

// Error diffusion of 1600-pixel gray rows into 1-bit frame rows, bottom row first.
// A pixel's value v = g + the error it received; v > threshold is white (bit 1)
// and passes v - 255 on, black passes v. The value goes on in sixteenths, each
// share truncated toward zero: 6/16 to the next pixel of the row, 6/16 to the
// pixel one column back in the next row and 4/16 to the one straight above.
// Shares that would fall outside the picture are dropped.
class ErrorDiffusion {
 public:
  // Starts a frame: no error carried in.
  void begin(std::uint8_t threshold);

  // Diffuses the next two rows (luma16 values) into their 200-byte frame rows.
  // The upper row trails the lower one by two pixels, so the two dependency
  // chains run side by side.
  void rowPair(const std::uint16_t* lowerLuma, const std::uint16_t* upperLuma, std::uint8_t* lowerFrameRow,
               std::uint8_t* upperFrameRow);

 private:
  // Error handed from one row to the next: pixel X reads cell X + 1 and writes
  // cell X for pixel X - 1 of the row above (cell 0 takes the share that falls
  // left of the picture). intoLower_ feeds the lower row of a pair, intoUpper_
  // the upper one.
  std::int32_t intoLower_[frame::kColumns + 1];
  std::int32_t intoUpper_[frame::kColumns + 1];
  std::int32_t threshold_ = 0;
};

// The one diffusion scratch object, made once for the process.
ErrorDiffusion& errorDiffusion();
