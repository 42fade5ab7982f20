/*
 * Encodes an 8-bit gray picture to PNG in memory with libpng and can write it to disk through a
 * temporary file renamed into place. libpng errors longjmp back to the setjmp in encodeGrayPng,
 * which frees the writer and returns false. appendBytes turns a failed allocation into such an
 * error, so no C++ exception crosses libpng's C frames.
 */
#include "panelview/png_gray.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <new>

namespace panelview {
namespace {

// libpng's errors unwind to the encoder's setjmp; nothing is printed.
[[noreturn]] void raiseError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

void appendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  bool appended = true;
  try {
    out->insert(out->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    appended = false;
  }
  // png_error is raised outside the catch block so the longjmp never leaves an active handler.
  if (!appended) png_error(png, "out of memory");
}

void flushNothing(png_structp) {}

}  // namespace

bool encodeGrayPng(const std::vector<std::uint8_t>& pixels, int width, int height,
                   std::vector<std::uint8_t>& png) {
  // Rows are width bytes each with no padding; bytes past width * height are ignored.
  if (width <= 0 || height <= 0 || pixels.size() < std::size_t(width) * height) return false;
  // After a later failure, `png` may hold a partial stream.
  png.clear();
  png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, raiseError,
                                               ignoreWarning);
  png_infop info = writer ? png_create_info_struct(writer) : nullptr;
  if (!info) {
    png_destroy_write_struct(&writer, nullptr);
    return false;
  }
  // The jump target is set after both structs exist and before the first call that can raise an
  // error.
  if (setjmp(png_jmpbuf(writer))) {
    png_destroy_write_struct(&writer, &info);
    return false;
  }
  png_set_write_fn(writer, &png, appendBytes, flushNothing);
  // zlib level 1 favours speed over file size.
  png_set_compression_level(writer, 1);
  png_set_IHDR(writer, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(writer, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(writer, pixels.data() + std::size_t(y) * width);
  }
  png_write_end(writer, nullptr);
  png_destroy_write_struct(&writer, &info);
  return true;
}

bool writeGrayPng(const std::string& path, const std::vector<std::uint8_t>& pixels, int width,
                  int height) {
  std::vector<std::uint8_t> png;
  if (!encodeGrayPng(pixels, width, height, png)) return false;
  const std::string partial = path + ".part";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(partial.c_str(), "wb"),
                                                       &std::fclose);
  if (!file) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file.get()) == png.size();
  // Release hands the handle to an explicit fclose, whose result is checked because buffered data
  // can fail to flush on close.
  if (std::fclose(file.release()) != 0 || !written) return false;
  return std::rename(partial.c_str(), path.c_str()) == 0;
}

}  // namespace panelview
