/*
 * Writes PNG test pictures with libpng, one row at a time. writeTestPng opens the file, sizes the
 * buffers for one row and builds a gray palette when one is needed. writeAll then drives libpng
 * from the header to the end, asking the caller's PngRows callback for each row and packing its
 * samples into bytes. The buffers belong to the caller, so no object with a destructor sits in the
 * frame that a libpng longjmp skips. The libpng structures are destroyed whatever the outcome, and
 * a picture counts as written only when fclose also succeeds.
 */
#include "support/png_writer.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Samples per pixel. A palette pixel is a single index, so it counts as one sample, like gray.
int channelsOf(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;  // gray, palette
  }
}

// Samples to bytes: 16-bit big-endian, narrower ones packed from the top bit.
void pack(const std::vector<std::uint16_t>& samples, int bitDepth, std::vector<png_byte>& row) {
  // Zeroing is needed because samples narrower than a byte are OR-ed in. For example, with
  // bitDepth 2, sample 5 starts at bit 10, so it lands in byte 1 shifted left by 8 - 2 - 2 = 4.
  std::fill(row.begin(), row.end(), 0);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (bitDepth == 16) {
      row[2 * i] = static_cast<png_byte>(samples[i] >> 8);
      row[2 * i + 1] = static_cast<png_byte>(samples[i]);
    } else {
      const std::size_t bit = i * bitDepth;
      row[bit / 8] |= static_cast<png_byte>(samples[i] << (8 - bitDepth - bit % 8));
    }
  }
}

// Buffers that are reused for every row, kept out of writeAll's frame.
struct Scratch {
  std::vector<std::uint16_t> samples;
  std::vector<png_byte> row;
  std::vector<png_color> palette;
};

// Everything libpng may unwind from, apart from the buffers it uses.
bool writeAll(png_structp png, png_infop info, std::FILE* file, const PngLayout& layout,
              const PngRows& rows, Scratch& scratch) {
  // setjmp returns nonzero when libpng reports an error and jumps back, which turns into false.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  // Level 1 is zlib's fastest nonzero level, favouring speed over size.
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colorType,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!scratch.palette.empty()) {
    png_set_PLTE(png, info, scratch.palette.data(), static_cast<int>(scratch.palette.size()));
  }
  if (layout.gamma > 0) png_set_gAMA(png, info, layout.gamma);
  png_write_info(png, info);
  // With interlacing every pass takes the whole rows again.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < layout.height; ++y) {
      rows(y, scratch.samples);
      pack(scratch.samples, layout.bitDepth, scratch.row);
      png_write_row(png, scratch.row.data());
    }
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool writeTestPng(const std::string& path, const PngLayout& layout, const PngRows& rows) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  Scratch scratch;
  scratch.samples.resize(std::size_t(layout.width) * channelsOf(layout.colorType));
  // Bits are rounded up to whole bytes. A 5-pixel 1-bit gray row needs (5 + 7) / 8 = 1 byte; 3 RGB
  // pixels at 16 bits need 144 bits, which is 18 bytes.
  scratch.row.resize((scratch.samples.size() * layout.bitDepth + 7) / 8);
  if (layout.colorType == PNG_COLOR_TYPE_PALETTE) {
    const int entries = 1 << layout.bitDepth;
    for (int i = 0; i < entries; ++i) {
      // A bitDepth of 2 gives 4 entries with the levels 0, 85, 170 and 255.
      const auto v = static_cast<png_byte>(i * 255 / (entries - 1));
      scratch.palette.push_back({v, v, v});
    }
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // writeAll runs only when both libpng structures were created.
  const bool written = info && writeAll(png, info, file.get(), layout, rows, scratch);
  png_destroy_write_struct(&png, info ? &info : nullptr);
  // On success the FILE is released so that fclose's result can be checked. On failure the
  // unique_ptr closes it instead.
  return written && std::fclose(file.release()) == 0;
}
