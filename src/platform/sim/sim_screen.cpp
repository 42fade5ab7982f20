/*
 * Simulates screen capture over SimDisplays. A display object names a device, and a bitmap object
 * owns top-down 32-bit pixels. Both kinds live in one map under handles that count up from 0x100
 * and are never reused. Copies read the device's picture at call time, so a detached display makes
 * them fail. New bitmaps are marked blank and blackened lazily on first use, which lets
 * takeStorage recycle up to kSpareStorage released buffers without clearing them. Every call
 * except pixelRows is appended to calls_, and the fail flags make single operations fail.
 */
#include "platform/sim/sim_screen.h"

#include "platform/bgr_rows.h"

#include <algorithm>

namespace {

// A cursor that leaves the screen as it is.
CursorImage transparentCursor() {
  // A 32 by 32 image with every AND-plane byte set to 0xFF.
  CursorImage c;
  c.width = c.height = 32;
  c.andPlane.fill(0xFF);
  return c;
}

std::string sizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// Released bitmap storage kept for the next bitmap: a capture makes and
// releases one screen-sized bitmap per frame.
constexpr std::size_t kSpareStorage = 2;

}  // namespace

SimScreen::SimScreen(SimDisplays& displays) : displays_(displays), cursor_(transparentCursor()) {}

// A handle of the wrong kind counts as absent, so a bitmap passed where a display is expected
// fails like an unknown handle.
SimScreen::Object* SimScreen::object(ScreenObject handle, bool display) {
  auto it = objects_.find(handle);
  if (it == objects_.end() || it->second.display != display) return nullptr;
  return &it->second;
}

ScreenObject SimScreen::openDisplay(std::string_view deviceName) {
  calls_.push_back("openDisplay " + std::string(deviceName));
  // Returns 0 when forced or when SimDisplays has no device of that name. Whether the device is
  // attached is checked only when copying.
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
  // The display's size plays no part, so the bitmap may be larger or smaller than the picture it
  // later receives.
  if (fail.createBitmap || !object(display, true) || width <= 0 || height <= 0) return 0;
  Object o;
  o.width = width;
  o.height = height;
  // Converting to size_t before multiplying keeps width*height from overflowing int.
  o.pixels = takeStorage(std::size_t(width) * height);
  o.blank = true;
  objects_[nextHandle_] = std::move(o);
  ++made_;
  return nextHandle_++;
}

// Takes the first spare buffer with enough capacity, not the best fit. resize keeps the old
// contents of the reused part, which is why blacken later zeroes whatever no copy covers. Without
// a fitting spare, it allocates a zeroed vector.
std::vector<std::uint32_t> SimScreen::takeStorage(std::size_t size) {
  for (auto it = spare_.begin(); it != spare_.end(); ++it) {
    if (it->capacity() < size) continue;
    std::vector<std::uint32_t> storage = std::move(*it);
    spare_.erase(it);
    storage.resize(size);
    return storage;
  }
  return std::vector<std::uint32_t>(size);
}

// A new bitmap is black: its storage, perhaps a released bitmap's, is made
// black where nothing has written it yet, at the first use.
void SimScreen::blacken(Object& b, int coveredWidth, int coveredHeight) {
  // Runs at most once per bitmap, because blank is cleared first. For a 4x3 bitmap covered 2x2, it
  // zeroes columns 2 to 3 of rows 0 to 1 and all of row 2.
  if (!b.blank) return;
  b.blank = false;
  std::uint32_t* px = b.pixels.data();
  for (int y = 0; y < coveredHeight; ++y)
    std::fill(px + std::size_t(y) * b.width + coveredWidth, px + std::size_t(y + 1) * b.width, 0u);
  std::fill(px + std::size_t(coveredHeight) * b.width, px + b.pixels.size(), 0u);
}

// The device is looked up by name on each call, so attaching or detaching it between copies
// changes the outcome.
const SimDisplays::Picture* SimScreen::shown(const Object& display) {
  const SimDisplays::Device* dev = displays_.find(display.device);
  return dev && dev->current.attached ? &dev->picture : nullptr;
}

bool SimScreen::copyDisplay(ScreenObject display, ScreenObject bitmap) {
  calls_.push_back("copyDisplay");
  Object* d = object(display, true);
  Object* b = object(bitmap, false);
  if (fail.copyDisplay || !d || !b) return false;
  const SimDisplays::Picture* shownPicture = shown(*d);
  if (!shownPicture) return false;
  const SimDisplays::Picture& p = *shownPicture;
  // Copies only the overlap of picture and bitmap. An 800x600 picture in a 1024x768 bitmap leaves
  // columns from 800 and rows from 600 for blacken to zero.
  const int w = std::min(p.width, b->width);
  const int h = std::min(p.height, b->height);
  for (int y = 0; y < h; ++y) {
    std::copy_n(p.pixels.begin() + std::size_t(y) * p.width, w,
                b->pixels.begin() + std::size_t(y) * b->width);
  }
  blacken(*b, w, h);
  return true;
}

bool SimScreen::copyRows(ScreenObject display, ScreenObject bitmap, int top, int count) {
  calls_.push_back("copyRows " + std::to_string(top) + " " + std::to_string(count));
  Object* d = object(display, true);
  Object* b = object(bitmap, false);
  if (fail.copyDisplay || !d || !b) return false;
  const SimDisplays::Picture* shownPicture = shown(*d);
  if (!shownPicture) return false;
  const SimDisplays::Picture& p = *shownPicture;
  // The range must lie inside both the picture and the bitmap. blacken(0, 0) then zeroes all of a
  // new bitmap before copying, so rows outside the range read as black.
  if (top < 0 || count <= 0 || top + count > std::min(p.height, b->height)) return false;
  blacken(*b, 0, 0);
  const int w = std::min(p.width, b->width);
  for (int y = top; y < top + count; ++y) {
    std::copy_n(p.pixels.begin() + std::size_t(y) * p.width, w,
                b->pixels.begin() + std::size_t(y) * b->width);
  }
  return true;
}

BitmapPixels SimScreen::pixelRows(ScreenObject bitmap, int top, int count) {
  Object* b = object(bitmap, false);
  // count is clipped to the rows that remain, so 10 rows from row 5 of an 8-row bitmap gives 3.
  // The result points into the bitmap's own storage.
  if (!b || top < 0 || top >= b->height || count <= 0) return {};
  blacken(*b, 0, 0);
  return {b->pixels.data() + std::size_t(top) * b->width, b->width, std::min(count, b->height - top)};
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
  // The whole request must fit in dest at pictureStride bytes per line. A short buffer is counted
  // in overruns_ and nothing is written.
  if (std::size_t(n) * stride > dest.size()) {
    ++overruns_;
    return 0;
  }
  // As the platform does: the lines asked for are written whole, black where
  // the bitmap has no pixels; the result counts the lines with bitmap rows.
  blacken(*b, 0, 0);
  const int w = std::min(picture.width, b->width);
  int covered = 0;
  for (int i = 0; i < n; ++i) {
    std::uint8_t* row = dest.data() + std::size_t(i) * stride;
    const int fromTop = picture.height - 1 - (firstLine + i);
    int written = 0;
    if (fromTop < b->height) {
      ++covered;
      pixelsToBgrLine(b->pixels.data() + std::size_t(fromTop) * b->width, w, row);
      written = w * 3;
    }
    // pixelsToBgrLine wrote three bytes per pixel; the rest of the stride, including padding, is
    // zeroed.
    std::fill(row + written, row + stride, std::uint8_t{0});
  }
  return covered;
}

void SimScreen::release(ScreenObject object) {
  calls_.push_back("release");
  auto it = objects_.find(object);
  if (it == objects_.end()) {
    ++strayReleases_;
    return;
  }
  // Only bitmap storage is kept, up to kSpareStorage buffers; any further buffer is freed with its
  // object.
  if (!it->second.display && spare_.size() < kSpareStorage) spare_.push_back(std::move(it->second.pixels));
  objects_.erase(it);
}

Point SimScreen::cursorPosition() {
  calls_.push_back("cursorPosition");
  return cursorPos_;
}

// Nothing runs between captures here; the call is only recorded.
void SimScreen::rest() { calls_.push_back("rest"); }

ScreenChanges SimScreen::takeChanges(ScreenObject) {
  calls_.push_back("takeChanges");
  // Returns an empty result for any handle, even an unknown one.
  return {};
}

bool SimScreen::currentCursor(CursorImage& out) {
  calls_.push_back("currentCursor");
  // With fail.cursor set, out is left untouched.
  if (fail.cursor) return false;
  out = cursor_;
  return true;
}
