#include "platform/posix/png_decoder.h"

#include <png.h>

namespace {

// Far beyond any screen; refuses files that would take gigabytes to decode.
constexpr png_uint_32 kMaxSide = 8192;

}  // namespace

bool PngDecoder::decodePng(const std::string& path, Picture& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_BGRA;
  std::vector<std::uint8_t> bgra(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bgra.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.bgr.resize(std::size_t(out.width) * out.height * 3);
  for (std::size_t i = 0, j = 0; i < bgra.size(); i += 4, j += 3) {
    out.bgr[j] = bgra[i];
    out.bgr[j + 1] = bgra[i + 1];
    out.bgr[j + 2] = bgra[i + 2];
  }
  return true;
}
