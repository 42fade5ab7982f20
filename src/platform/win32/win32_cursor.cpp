// The current cursor's image for Win32Screen: its AND and XOR planes or its
// colour image with alpha, and its hot spot.
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/win32/gdi_objects.h"
#include "platform/win32/win32_screen.h"

namespace {

// Reads a bitmap as a top-down picture of `bits` per pixel, rows rounded up to
// 4 bytes, as GetDIBits gives it.
bool readRows(HBITMAP bitmap, int width, int height, int bits, std::vector<std::uint8_t>& out) {
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD palette[2];  // black, white for the 1-bit planes
  } info{};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = width;
  info.header.biHeight = -height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bits);
  info.header.biCompression = BI_RGB;
  const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  out.assign(stride * height, 0);
  MemoryDc memory(nullptr);
  return memory && GetDIBits(memory.get(), bitmap, 0, static_cast<UINT>(height), out.data(),
                             reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) == height;
}

// Copies `rows` rows of a 1-bit plane, starting at `firstRow`, into a plane of
// the cursor record.
void copyPlane(const std::vector<std::uint8_t>& rowsIn, int width, int firstRow, int rows,
               std::array<std::uint8_t, CursorImage::kPlaneRowBytes * CursorImage::kMaxSide>& plane) {
  const std::size_t stride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
  const std::size_t bytes = (static_cast<std::size_t>(width) + 7) / 8;
  for (int y = 0; y < rows; ++y) {
    std::memcpy(&plane[y * CursorImage::kPlaneRowBytes], &rowsIn[(firstRow + y) * stride], bytes);
  }
}

bool readColour(HBITMAP colour, int width, int height, CursorImage& out) {
  std::vector<std::uint8_t> rows;
  if (!readRows(colour, width, height, 32, rows)) return false;
  out.hasColour = true;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t pixel = 0;
      std::memcpy(&pixel, &rows[(static_cast<std::size_t>(y) * width + x) * 4], 4);
      out.colour[y * CursorImage::kMaxSide + x] = pixel;
      if (pixel >> 24) out.hasAlpha = true;
    }
  }
  return true;
}

bool readCursor(const ICONINFO& icon, CursorImage& out) {
  BITMAP mask{};
  if (GetObjectW(icon.hbmMask, sizeof mask, &mask) != sizeof mask) return false;
  const int width = mask.bmWidth;
  // A monochrome cursor's mask is the AND plane above the XOR plane.
  const int height = icon.hbmColor ? mask.bmHeight : mask.bmHeight / 2;
  if (width <= 0 || height <= 0 || width > CursorImage::kMaxSide || height > CursorImage::kMaxSide) {
    return false;
  }
  std::vector<std::uint8_t> planes;
  if (!readRows(icon.hbmMask, width, mask.bmHeight, 1, planes)) return false;
  out = {};
  out.width = width;
  out.height = height;
  out.hotX = static_cast<int>(icon.xHotspot);
  out.hotY = static_cast<int>(icon.yHotspot);
  copyPlane(planes, width, 0, height, out.andPlane);
  if (icon.hbmColor) return readColour(icon.hbmColor, width, height, out);
  copyPlane(planes, width, height, height, out.xorPlane);
  return true;
}

}  // namespace

bool Win32Screen::currentCursor(CursorImage& out) {
  CURSORINFO cursor{};
  cursor.cbSize = sizeof cursor;
  if (!GetCursorInfo(&cursor) || !cursor.hCursor) return false;
  ICONINFO icon{};
  if (!GetIconInfo(cursor.hCursor, &icon)) return false;
  // The icon's bitmaps are copies made for us: deleted on every path.
  const GdiObject mask(icon.hbmMask);
  const GdiObject colour(icon.hbmColor);
  return readCursor(icon, out);
}
