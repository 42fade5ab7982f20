// The current cursor's image for ShmScreen, from XFixes: premultiplied ARGB
// and the hot spot, fetched again only once XFixes reports another.
#include <xcb/xfixes.h>

#include <algorithm>
#include <mutex>

#include "log/log.h"
#include "platform/x11/shm_screen.h"
#include "platform/x11/xcb_reply.h"

namespace {

constexpr int kSide = CursorImage::kMaxSide;

// XFixes gives colour premultiplied by alpha; the cursor record holds it straight.
std::uint32_t straightAlpha(std::uint32_t argb) {
  const std::uint32_t a = argb >> 24;
  if (a == 0 || a == 0xFF) return argb;
  auto channel = [&](int shift) {
    const std::uint32_t c = (argb >> shift) & 0xFF;
    return std::min<std::uint32_t>(0xFF, (c * 0xFF + a / 2) / a) << shift;
  };
  return (a << 24) | channel(16) | channel(8) | channel(0);
}

// Where the record's window starts in an image larger than it: at the image's
// corner when the hot spot is inside, else around the hot spot.
int windowStart(int size, int hot) {
  if (size <= kSide || hot < kSide) return 0;
  return std::min(hot - kSide / 2, size - kSide);
}

}  // namespace

bool ShmScreen::currentCursor(CursorImage& out) {
  if (!xfixes_) {
    // The server cannot tell the cursor's image: the frames go without it, as
    // with a hidden cursor, and the log says so once rather than every frame.
    static std::once_flag told;
    std::call_once(told, [] {
      LogWarning("%s:the X server has no XFIXES, the pointer is not drawn into the frames.\n",
                 "ShmScreen::currentCursor");
    });
    out = {};
    return true;
  }
  if (reports_) reports_->update();
  if (!reports_ || !reports_->cursorAsFetched()) {
    if (!fetchCursor(cursor_)) return false;
    if (reports_) reports_->cursorFetched();
  }
  out = cursor_;
  return true;
}

bool ShmScreen::fetchCursor(CursorImage& out) {
  xcb_connection_t* c = x_.get();
  const XcbReply<xcb_xfixes_get_cursor_image_reply_t> reply(
      xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr));
  if (!reply || reply->width == 0 || reply->height == 0) return false;
  const int width = reply->width;
  const int height = reply->height;
  const std::uint32_t* image = xcb_xfixes_get_cursor_image_cursor_image(reply.get());
  const int left = windowStart(width, reply->xhot);
  const int top = windowStart(height, reply->yhot);
  out = {};
  out.width = std::min(width, kSide);
  out.height = std::min(height, kSide);
  out.hotX = std::min(reply->xhot - left, kSide - 1);
  out.hotY = std::min(reply->yhot - top, kSide - 1);
  out.hasColour = true;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const std::uint32_t argb = image[static_cast<std::size_t>(top + y) * width + left + x];
      out.colour[y * kSide + x] = straightAlpha(argb);
      // Where the cursor is clear the screen shows through, also for a
      // cursor that is clear everywhere and so is drawn without alpha.
      if (argb >> 24) {
        out.hasAlpha = true;
      } else {
        out.andPlane[y * CursorImage::kPlaneRowBytes + x / 8] |= std::uint8_t(0x80 >> (x % 8));
      }
    }
  }
  return true;
}
