/*
 * Captures a window's pixels, frame included, as top-down RGB and writes them to a hand-built PNG.
 * captureWindow copies the window's device context into a 32-bit DIB section and reorders each
 * pixel's bytes. writePng adds a filter byte to each row and wraps the rows in a zlib stream of
 * stored blocks. putChunk frames the IHDR, IDAT and IEND chunks with big-endian lengths and CRC-32
 * sums.
 */
#include "window_picture.h"

#include <array>
#include <cstdio>

namespace {

void putBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Table-driven CRC-32 as PNG uses it; the table is built once, on the first call, and the register
// starts and ends inverted.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// The CRC covers the four-letter type and the data but not the length, so the body is assembled
// before it is summed.
void putChunk(std::vector<std::uint8_t>& out, const char* kind, const std::vector<std::uint8_t>& data) {
  putBe32(out, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> body(kind, kind + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  putBe32(out, crc32(body.data(), body.size()));
}

// A zlib stream of stored (uncompressed) blocks: enough for a picture to look at.
std::vector<std::uint8_t> zlibStored(const std::vector<std::uint8_t>& raw) {
  constexpr std::size_t kBlock = 65535;
  std::vector<std::uint8_t> out{0x78, 0x01};
  // Adler-32 of the uncompressed bytes, which the zlib stream carries after its blocks.
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  // A stored block holds at most 65535 bytes, so 70000 bytes go out as 65535 then 4465, with only
  // the last marked final; when raw is empty, the at == 0 test still emits one empty final block.
  for (std::size_t at = 0; at == 0 || at < raw.size(); at += kBlock) {
    const std::size_t size = std::min(kBlock, raw.size() - at);
    out.push_back(at + size == raw.size() ? 1 : 0);
    const auto len = static_cast<std::uint16_t>(size);
    for (std::uint16_t v : {len, static_cast<std::uint16_t>(~len)}) {
      out.push_back(static_cast<std::uint8_t>(v));
      out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + size));
  }
  putBe32(out, (b << 16) | a);
  return out;
}

}  // namespace

WindowPicture captureWindow(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  WindowPicture picture{r.right - r.left, r.bottom - r.top, {}};
  BITMAPINFO info{};
  // A negative height asks for a top-down bitmap, matching the row order WindowPicture promises.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), picture.width, -picture.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC screen = GetWindowDC(window);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, section);
  BitBlt(memory, 0, 0, picture.width, picture.height, screen, 0, 0, SRCCOPY);
  // Drawing may still be queued, so it is flushed before the bits are read directly.
  GdiFlush();
  const auto* bgra = static_cast<const std::uint8_t*>(bits);
  for (int i = 0; i < picture.width * picture.height; ++i) {
    // Each pixel in the section is blue, green, red and one unused byte; the first three are kept,
    // reordered.
    picture.rgb.insert(picture.rgb.end(), {bgra[4 * i + 2], bgra[4 * i + 1], bgra[4 * i]});
  }
  SelectObject(memory, old);
  DeleteObject(section);
  DeleteDC(memory);
  ReleaseDC(window, screen);
  return picture;
}

bool writePng(const WindowPicture& picture, const std::string& path) {
  std::vector<std::uint8_t> raw;
  const std::size_t row = static_cast<std::size_t>(picture.width) * 3;
  for (int y = 0; y < picture.height; ++y) {
    raw.push_back(0);  // no filter
    raw.insert(raw.end(), picture.rgb.begin() + static_cast<std::ptrdiff_t>(y * row),
               picture.rgb.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
  }
  std::vector<std::uint8_t> header;
  putBe32(header, static_cast<std::uint32_t>(picture.width));
  putBe32(header, static_cast<std::uint32_t>(picture.height));
  // Bit depth 8, colour type 2 (truecolour), then compression, filter and interlace methods 0.
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  std::vector<std::uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  putChunk(file, "IHDR", header);
  putChunk(file, "IDAT", zlibStored(raw));
  putChunk(file, "IEND", {});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // fclose can fail to flush buffered data, so its result counts as much as fwrite's.
  return std::fclose(f) == 0 && written;
}
