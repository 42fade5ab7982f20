#pragma once

#include <cstdint>

#include "imaging/frame_format.h"

// Error diffusion of 1600-pixel gray rows into 1-bit frame rows, bottom row first.
// A pixel's value v = g + the error it received; v > threshold is white (bit 1)
// and gives v - 255 on, black keeps v. The value goes on in sixteenths, each
// share truncated toward zero: 6/16 to the next pixel of the row, 6/16 to the
// pixel one column back in the next row and 4/16 to the one straight above.
// Shares that would fall outside the picture are dropped.
class ErrorDiffusion {
 public:
  // Starts a frame: no error carried in.
  void begin(std::uint8_t threshold);

  // Diffuses the next row (luma16 values) into a 200-byte 1-bit frame row.
  void row(const std::uint16_t* luma, std::uint8_t* frameRow);

 private:
  // Error the coming row receives from the row before it: cell X + 1 for pixel X;
  // cell 0 takes the share that falls left of the picture.
  std::int32_t fromBelow_[frame::kColumns + 1];
  std::int32_t threshold_ = 0;
};

// The one diffusion scratch object, made once for the process.
ErrorDiffusion& errorDiffusion();
