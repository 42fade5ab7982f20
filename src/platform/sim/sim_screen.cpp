#include "platform/sim/sim_screen.h"

#include <algorithm>

namespace {

// A cursor that leaves the screen as it is.
CursorImage transparentCursor() {
  CursorImage c;
  c.width = c.height = 32;
  c.andPlane.fill(0xFF);
  return c;
}

std::string sizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

}  // namespace

SimScreen::SimScreen(SimDisplays& displays) : displays_(displays), cursor_(transparentCursor()) {}

SimScreen::Object* SimScreen::object(ScreenObject handle, bool display) {
  auto it = objects_.find(handle);
  if (it == objects_.end() || it->second.display != display) return nullptr;
  return &it->second;
}

ScreenObject SimScreen::openDisplay(std::string_view deviceName) {
  calls_.push_back("openDisplay " + std::string(deviceName));
  if (fail.openDisplay || !displays_.find(deviceName)) return 0;
  Object o;
  o.display = true;
  o.device = deviceName;
  objects_[nextHandle_] = std::move(o);
  ++made_;
  return nextHandle_++;
}

ScreenObject SimScreen::createBitmap(ScreenObject display, int width, int height) {
  calls_.push_back("createBitmap " + sizeText(width, height));
  if (fail.createBitmap || !object(display, true) || width <= 0 || height <= 0) return 0;
  Object o;
  o.width = width;
  o.height = height;
  o.pixels.assign(std::size_t(width) * height, 0);
  objects_[nextHandle_] = std::move(o);
  ++made_;
  return nextHandle_++;
}

bool SimScreen::copyDisplay(ScreenObject display, ScreenObject bitmap) {
  calls_.push_back("copyDisplay");
  Object* d = object(display, true);
  Object* b = object(bitmap, false);
  if (fail.copyDisplay || !d || !b) return false;
  const SimDisplays::Device* dev = displays_.find(d->device);
  if (!dev || !dev->current.attached) return false;
  const SimDisplays::Picture& p = dev->picture;
  const int w = std::min(p.width, b->width);
  const int h = std::min(p.height, b->height);
  for (int y = 0; y < h; ++y) {
    std::copy_n(p.pixels.begin() + std::size_t(y) * p.width, w,
                b->pixels.begin() + std::size_t(y) * b->width);
  }
  return true;
}

BitmapPixels SimScreen::pixels(ScreenObject bitmap) {
  Object* b = object(bitmap, false);
  if (!b) return {};
  return {b->pixels.data(), b->width, b->height};
}

int SimScreen::retrieve(ScreenObject bitmap, const PictureDescription& picture, int firstLine,
                        int lines, std::span<std::uint8_t> dest) {
  calls_.push_back("retrieve " + sizeText(picture.width, picture.height) + " from " +
                   std::to_string(firstLine) + " lines " + std::to_string(lines));
  Object* b = object(bitmap, false);
  if (fail.retrieve || !b || picture.width <= 0 || picture.height <= 0 || firstLine < 0 ||
      lines <= 0 || firstLine >= picture.height)
    return 0;
  const int n = std::min(lines, picture.height - firstLine);
  const std::size_t stride = pictureStride(picture.width);
  if (std::size_t(n) * stride > dest.size()) {
    ++overruns_;
    return 0;
  }
  // As the platform does: the lines asked for are written whole, black where
  // the bitmap has no pixels; the result counts the lines with bitmap rows.
  const int w = std::min(picture.width, b->width);
  int covered = 0;
  for (int i = 0; i < n; ++i) {
    std::uint8_t* row = dest.data() + std::size_t(i) * stride;
    std::fill(row, row + stride, std::uint8_t{0});
    const int fromTop = picture.height - 1 - (firstLine + i);
    if (fromTop >= b->height) continue;
    ++covered;
    const std::uint32_t* src = b->pixels.data() + std::size_t(fromTop) * b->width;
    for (int x = 0; x < w; ++x) {
      row[x * 3 + 0] = static_cast<std::uint8_t>(src[x]);
      row[x * 3 + 1] = static_cast<std::uint8_t>(src[x] >> 8);
      row[x * 3 + 2] = static_cast<std::uint8_t>(src[x] >> 16);
    }
  }
  return covered;
}

void SimScreen::release(ScreenObject object) {
  calls_.push_back("release");
  if (objects_.erase(object) == 0) ++strayReleases_;
}

Point SimScreen::cursorPosition() {
  calls_.push_back("cursorPosition");
  return cursorPos_;
}

bool SimScreen::currentCursor(CursorImage& out) {
  calls_.push_back("currentCursor");
  if (fail.cursor) return false;
  out = cursor_;
  return true;
}
