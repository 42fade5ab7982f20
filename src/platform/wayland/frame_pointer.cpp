/*
 * Keeps the pointer's image and place apart from the captured frame and blends it over frame rows.
 * move, setImage and hide change the latest state; takeChangedRows compares it with the shown
 * state, reports the rows either covers, then makes it the shown state, copying pixels only when
 * the image counter moved. draw blends only the shown state, so a change reaches the frame only
 * after takeChangedRows.
 */
#include "platform/wayland/frame_pointer.h"

#include <algorithm>

namespace {

constexpr std::size_t kImageRoom = static_cast<std::size_t>(FramePointer::kMaxSide) * FramePointer::kMaxSide;

std::uint32_t blendChannel(std::uint32_t src, std::uint32_t dst, std::uint32_t alpha, int shift) {
  const std::uint32_t s = (src >> shift) & 0xFF;
  const std::uint32_t d = (dst >> shift) & 0xFF;
  // Adding 127 rounds to nearest: s=255, d=0, alpha=128 gives (32640+127)/255 = 128.
  return ((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
}

// Blended by its alpha, as the pointers of the other captures are drawn.
std::uint32_t over(std::uint32_t src, std::uint32_t dst) {
  const std::uint32_t alpha = src >> 24;
  return blendChannel(src, dst, alpha, 16) | blendChannel(src, dst, alpha, 8) | blendChannel(src, dst, alpha, 0);
}

}  // namespace

FramePointer::FramePointer() {
  image_.reserve(kImageRoom);
  shownImage_.reserve(kImageRoom);
}

void FramePointer::move(int x, int y, int hotX, int hotY) {
  latest_.left = x - hotX;
  latest_.top = y - hotY;
}

bool FramePointer::setImage(int width, int height, const std::uint8_t* bytes, std::size_t stride,
                            ByteOrder order) {
  // An oversized image hides the pointer and returns false; an empty one hides it and returns
  // true.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    hide();
    return width <= 0 || height <= 0;
  }
  image_.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* p = bytes + y * stride;
    for (int x = 0; x < width; ++x, p += 4) {
      // Each source pixel is four bytes, read in the given order and packed as ARGB.
      image_[static_cast<std::size_t>(y) * width + x] = std::uint32_t{p[order.alpha]} << 24 |
                                                        std::uint32_t{p[order.red]} << 16 |
                                                        std::uint32_t{p[order.green]} << 8 | p[order.blue];
    }
  }
  latest_.width = width;
  latest_.height = height;
  ++latest_.image;
  return true;
}

void FramePointer::hide() {
  latest_.width = 0;
  latest_.height = 0;
  ++latest_.image;
}

void FramePointer::takeChangedRows(int frameHeight, int& top, int& bottom) {
  top = bottom = 0;
  if (latest_ == shown_) return;
  for (const State* s : {&shown_, &latest_}) {
    const int t = std::max(0, s->top);
    const int b = std::min(frameHeight, s->top + s->height);
    if (s->width <= 0 || t >= b) continue;
    // top < bottom means a span was already found; otherwise this span sets top. Old and new
    // places are both reported, so the old pointer gets erased.
    top = top < bottom ? std::min(top, t) : t;
    bottom = std::max(bottom, b);
  }
  if (latest_.image != shown_.image) shownImage_.assign(image_.begin(), image_.end());
  shown_ = latest_;
}

void FramePointer::draw(int top, int count, int width, std::uint32_t* dest, int destWidth) const {
  const State& s = shown_;
  const int y0 = std::max(top, s.top);
  const int y1 = std::min(top + count, s.top + s.height);
  const int x0 = std::max(0, s.left);
  const int x1 = std::min(width, s.left + s.width);
  // Rows clip to [top, top+count), columns to [0, width); dest rows count from top.
  if (s.width <= 0 || x0 >= x1) return;
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* row = dest + static_cast<std::size_t>(y - top) * destWidth;
    const std::uint32_t* src = shownImage_.data() + static_cast<std::size_t>(y - s.top) * s.width;
    for (int x = x0; x < x1; ++x) row[x] = over(src[x - s.left], row[x]);
  }
}
