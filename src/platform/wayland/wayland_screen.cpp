/*
 * Keeps one frame source at a time, for the output asked for last, and hands out numeric handles
 * for displays and bitmaps from the shared counter next_. Captured rows are copied from that
 * source into bitmap buffers. Each bitmap's own flags mark rows that hold written data, and
 * untouched rows are zeroed the first time they are read. rest pauses the source and the next
 * sourceFor resumes it. The cursor is reported as empty because frames already include it.
 */
#include "platform/wayland/wayland_screen.h"

#include <algorithm>

#include "platform/bgr_rows.h"
#include "platform/picture_lines.h"

namespace {

// Masks off each pixel's fourth byte.
constexpr std::uint32_t kRgb = 0x00FFFFFF;

}  // namespace

WaylandScreen::WaylandScreen(SourceMaker maker, std::chrono::milliseconds firstFrame,
                             std::chrono::milliseconds retry)
    : maker_(std::move(maker)), firstFrame_(firstFrame), retry_(retry) {}

WaylandScreen::~WaylandScreen() = default;

// Reuses the source while it serves the same output and has not ended, resuming it if paused. A
// source for the same output that has ended is not rebuilt until retry_ has passed since it was
// made; with a 1 s retry, a call at 0.4 s gets null. madeAt_ is set before maker_ runs, so a
// failed first frame still counts toward that wait.
FrameSource* WaylandScreen::sourceFor(const std::string& output) {
  const auto now = std::chrono::steady_clock::now();
  if (source_ && output_ == output && !source_->frames().ended()) {
    if (resting_) {
      resting_ = false;
      source_->resume();
      // A source that resumes asks for a whole frame at once; the portal may
      // ask the user again, as for a new source.
      source_->frames().waitFresh(static_cast<int>(firstFrame_.count()));
    }
    return source_.get();
  }
  if (source_ && output_ == output && now - madeAt_ < retry_) return nullptr;
  source_.reset();
  resting_ = false;
  output_ = output;
  madeAt_ = now;
  source_ = maker_(output);
  if (!source_) return nullptr;
  return source_->frames().waitFirst(static_cast<int>(firstFrame_.count())) ? source_.get() : nullptr;
}

// Returns 0 on failure, including when no frame size is known yet.
ScreenObject WaylandScreen::openDisplay(std::string_view deviceName) {
  const std::string name(deviceName);
  FrameSource* source = sourceFor(name);
  if (!source || source->frames().size().width <= 0) return 0;
  displays_[next_] = name;
  return next_++;
}

// Reuses the spare buffer left by release to avoid reallocating. All own flags start at 0, so rows
// are zeroed only when first read.
ScreenObject WaylandScreen::createBitmap(ScreenObject display, int width, int height) {
  if (!displays_.contains(display) || width <= 0 || height <= 0) return 0;
  Bitmap b = std::move(spare_);
  b.width = width;
  b.height = height;
  b.pixels.resize(static_cast<std::size_t>(width) * height);
  b.own.assign(static_cast<std::size_t>(height), 0);
  bitmaps_[next_] = std::move(b);
  return next_++;
}

// Zeroes a row the first time it is touched and marks it owned.
std::uint32_t* WaylandScreen::ownRow(Bitmap& b, int y) {
  std::uint32_t* row = b.pixels.data() + static_cast<std::size_t>(y) * b.width;
  if (!b.own[y]) std::fill_n(row, b.width, 0u);
  b.own[y] = 1;
  return row;
}

// When the capture is narrower than the bitmap, rows are zeroed first so the columns past width
// hold no stale pixels. Rows are marked owned only after the copy succeeds.
bool WaylandScreen::copyBand(int top, int width, int count, Bitmap& b) {
  if (width < b.width) {
    for (int y = top; y < top + count; ++y) ownRow(b, y);
  }
  if (!source_->frames().copyRows(top, count, width, b.pixels.data() + static_cast<std::size_t>(top) * b.width,
                                  b.width)) {
    return false;
  }
  std::fill_n(b.own.begin() + top, count, std::uint8_t{1});
  return true;
}

// Rows below the captured height are zeroed: a 1920x1080 frame in a 1920x1200 bitmap zeroes rows
// 1080 to 1199.
bool WaylandScreen::copyDisplay(ScreenObject display, ScreenObject bitmap) {
  const auto d = displays_.find(display);
  const auto it = bitmaps_.find(bitmap);
  if (d == displays_.end() || it == bitmaps_.end() || !source_ || d->second != output_) return false;
  Bitmap& b = it->second;
  const ScreenSize s = source_->frames().size();
  const int width = std::min(s.width, b.width);
  const int height = std::min(s.height, b.height);
  if (width <= 0 || height <= 0) return false;
  for (int y = height; y < b.height; ++y) ownRow(b, y);
  return copyBand(0, width, height, b);
}

// The band must lie within both the frame's height and the bitmap's height.
bool WaylandScreen::copyRows(ScreenObject display, ScreenObject bitmap, int top, int count) {
  const auto d = displays_.find(display);
  const auto it = bitmaps_.find(bitmap);
  if (d == displays_.end() || it == bitmaps_.end() || !source_ || d->second != output_) return false;
  Bitmap& b = it->second;
  const ScreenSize s = source_->frames().size();
  const int width = std::min(s.width, b.width);
  if (width <= 0 || top < 0 || count <= 0 || top + count > std::min(s.height, b.height)) return false;
  return copyBand(top, width, count, b);
}

// The count is clamped to the bitmap: with height 100, top 90 and count 20, it returns 10 rows.
// The alpha byte is masked on every call.
BitmapPixels WaylandScreen::pixelRows(ScreenObject handle, int top, int count) {
  const auto it = bitmaps_.find(handle);
  if (it == bitmaps_.end() || top < 0 || top >= it->second.height || count <= 0) return {};
  Bitmap& b = it->second;
  const int rows = std::min(count, b.height - top);
  for (int y = top; y < top + rows; ++y) {
    // The compositor's fourth byte is alpha or padding; ours is zero.
    std::uint32_t* row = ownRow(b, y);
    for (std::uint32_t* p = row; p != row + b.width; ++p) *p &= kRgb;
  }
  return {b.pixels.data() + static_cast<std::size_t>(top) * b.width, b.width, rows};
}

// Rows are fetched through ownRow, so rows never captured read as zero.
int WaylandScreen::retrieve(ScreenObject handle, const PictureDescription& picture, int firstLine, int lines,
                        std::span<std::uint8_t> dest) {
  const auto it = bitmaps_.find(handle);
  if (it == bitmaps_.end()) return 0;
  Bitmap& b = it->second;
  return retrievePictureLines([&b](int y) { return ownRow(b, y); }, b.width, b.height, picture, firstLine, lines,
                              dest);
}

// Display handles are checked first. A bitmap buffer becomes the spare when its capacity is at
// least the current spare's.
void WaylandScreen::release(ScreenObject object) {
  if (displays_.erase(object) != 0) return;
  const auto it = bitmaps_.find(object);
  if (it == bitmaps_.end()) return;
  if (it->second.pixels.capacity() >= spare_.pixels.capacity()) spare_ = std::move(it->second);
  bitmaps_.erase(it);
}

// Pausing twice is avoided; sourceFor resumes the source.
void WaylandScreen::rest() {
  if (!source_ || resting_) return;
  source_->pause();
  resting_ = true;
}

// Changes are given only for a display of the current source's output.
ScreenChanges WaylandScreen::takeChanges(ScreenObject display) {
  const auto d = displays_.find(display);
  if (d == displays_.end() || !source_ || d->second != output_) return {};
  return source_->frames().take();
}

// The pointer is in the frames already: a fixed place and an image of no
// pixels keep the capture from drawing one or reading rows for it.
Point WaylandScreen::cursorPosition() { return {}; }

// A zero-sized image with no colour or alpha, so that nothing is drawn.
bool WaylandScreen::currentCursor(CursorImage& out) {
  out.width = 0;
  out.height = 0;
  out.hotX = 0;
  out.hotY = 0;
  out.hasColour = false;
  out.hasAlpha = false;
  return true;
}
