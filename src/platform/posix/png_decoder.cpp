#include "platform/posix/png_decoder.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr int kSignatureBytes = 8;
constexpr std::size_t kBytesPerPixel = 3;
// Whole rows are decoded, up to the rows used at once for an interlaced
// picture: far beyond any screen, yet a few tens of megabytes at most.
constexpr png_uint_32 kMaxWidth = 8192;

// libpng's errors unwind to the reader's setjmp; nothing is printed.
[[noreturn]] void raiseError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

bool resizeOrFail(std::vector<std::uint8_t>& bytes, std::size_t size) {
  try {
    bytes.resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// One PNG file read through libpng. Each step returns false on any error.
class PngReader {
 public:
  explicit PngReader(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}
  ~PngReader() {
    png_destroy_read_struct(&png_, &info_, nullptr);
    if (file_) std::fclose(file_);
  }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  bool readHeader() {
    png_byte signature[kSignatureBytes];
    if (!file_ || std::fread(signature, 1, kSignatureBytes, file_) != kSignatureBytes ||
        png_sig_cmp(signature, 0, kSignatureBytes) != 0) {
      return false;
    }
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, raiseError, ignoreWarning);
    info_ = png_ ? png_create_info_struct(png_) : nullptr;
    if (!info_) return false;
    if (setjmp(png_jmpbuf(png_))) return false;
    png_init_io(png_, file_);
    png_set_sig_bytes(png_, kSignatureBytes);
    png_read_info(png_, info_);
    width_ = png_get_image_width(png_, info_);
    height_ = png_get_image_height(png_, info_);
    return width_ > 0 && height_ > 0;
  }

  // Rows come out as 8-bit blue, green, red whatever the file's format: 16-bit
  // samples are scaled as the 8-bit ones are stored (sRGB unless a gAMA chunk
  // says otherwise), so both depths give the same picture.
  bool setBgr8() {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_set_expand(png_);
    png_set_scale_16(png_);
    png_set_strip_alpha(png_);
    png_set_gray_to_rgb(png_);
    png_set_bgr(png_);
    png_fixed_point fileGamma = 0;
    if (png_get_gAMA_fixed(png_, info_, &fileGamma)) {
      png_set_gamma_fixed(png_, PNG_DEFAULT_sRGB, fileGamma);
    }
    passes_ = png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    return png_get_rowbytes(png_, info_) == width_ * kBytesPerPixel;
  }

  // The top `rows` whole rows into `out`. An interlaced picture is read
  // through in every pass but the last, the rows below going to `scratch`.
  bool readTopRows(std::uint8_t* out, png_uint_32 rows, std::uint8_t* scratch) {
    if (setjmp(png_jmpbuf(png_))) return false;
    const std::size_t rowBytes = width_ * kBytesPerPixel;
    for (int pass = 0; pass < passes_; ++pass) {
      const png_uint_32 end = pass + 1 == passes_ ? rows : height_;
      for (png_uint_32 y = 0; y < end; ++y) {
        png_read_row(png_, y < rows ? out + y * rowBytes : scratch, nullptr);
      }
    }
    return true;
  }

  png_uint_32 width() const { return width_; }
  png_uint_32 height() const { return height_; }

 private:
  std::FILE* file_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  png_uint_32 width_ = 0;
  png_uint_32 height_ = 0;
  int passes_ = 1;
};

}  // namespace

bool PngDecoder::readPngSize(const std::string& path, int& width, int& height) {
  PngReader reader(path);
  if (!reader.readHeader()) return false;
  width = static_cast<int>(reader.width());
  height = static_cast<int>(reader.height());
  return true;
}

bool PngDecoder::decodePng(const std::string& path, Picture& out, int maxWidth, int maxHeight) {
  if (maxWidth <= 0 || maxHeight <= 0) return false;
  PngReader reader(path);
  if (!reader.readHeader() || reader.width() > kMaxWidth || !reader.setBgr8()) return false;
  const std::size_t rowBytes = reader.width() * kBytesPerPixel;
  const png_uint_32 rows = std::min(reader.height(), static_cast<png_uint_32>(maxHeight));
  const png_uint_32 columns = std::min(reader.width(), static_cast<png_uint_32>(maxWidth));
  std::vector<std::uint8_t> decoded;
  std::vector<std::uint8_t> scratch;
  if (!resizeOrFail(decoded, rows * rowBytes) || !resizeOrFail(scratch, rowBytes) ||
      !reader.readTopRows(decoded.data(), rows, scratch.data())) {
    return false;
  }
  out.width = static_cast<int>(columns);
  out.height = static_cast<int>(rows);
  if (columns == reader.width()) {
    out.bgr = std::move(decoded);
    return true;
  }
  const std::size_t outRowBytes = columns * kBytesPerPixel;
  if (!resizeOrFail(out.bgr, rows * outRowBytes)) return false;
  for (png_uint_32 y = 0; y < rows; ++y) {
    std::memcpy(out.bgr.data() + y * outRowBytes, decoded.data() + y * rowBytes, outRowBytes);
  }
  return true;
}
