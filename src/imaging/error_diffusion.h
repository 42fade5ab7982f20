#pragma once

#include <cstdint>

#include "imaging/frame_format.h"
#include "imaging/pixel_kernels.h"

// Error diffusion of 1600-pixel gray rows into 1-bit frame rows, bottom row first.
// A pixel's value v = g + the error it received; v > threshold is white (bit 1)
// and passes v - 255 on, black passes v. The value goes on in sixteenths, each
// share truncated toward zero: 6/16 to the next pixel of the row, 6/16 to the
// pixel one column back in the next row and 4/16 to the one straight above.
// Shares that would fall outside the picture are dropped. Values stay within
// -254 .. 510, so the error cells are 16 bits.
class ErrorDiffusion {
 public:
  static constexpr int kMaxRowsAtOnce = 48;

  // Starts a frame with the active kernel set: no error carried in.
  void begin(std::uint8_t threshold);

  // Rows per call of diffuse().
  int rowsAtOnce() const { return kernels_->diffusionRows; }

  // Where the caller puts the 1600 gray values g of row i (0 = lowest) of the next call.
  std::uint8_t* grayRow(int i) { return gray_[i] + kDiffusionGrayMargin; }

  // Puts luma16 row i as its gray values.
  void putLumaRow(int i, const std::uint16_t* luma);

  // Diffuses the next rowsAtOnce() rows into frame rows from `firstFrameRow` on.
  void diffuse(std::uint8_t* firstFrameRow);

 private:
  const PixelKernels* kernels_ = nullptr;
  std::uint8_t threshold_ = 0;
  alignas(32) std::uint8_t gray_[kMaxRowsAtOnce][kDiffusionGrayStride];
  alignas(32) std::int16_t carry_[kDiffusionCarryCells];
  alignas(32) std::int16_t scratch_[kDiffusionScratchCells];
};

// The one diffusion scratch object, made once for the process.
ErrorDiffusion& errorDiffusion();
