// ShmScreen's capture moment: the pointer query that tells the capture where
// the pointer is and brings in the reports drawn before it. Rows already
// reported drawn on the display captured last are asked for in the same
// exchange, so that a capture of a small change costs one round trip to the
// server rather than two. The copy takes them only while no report came in
// after they were asked for; otherwise it reads the rows itself.
#include <algorithm>
#include <utility>

#include "platform/x11/shm_screen.h"
#include "platform/x11/xcb_reply.h"

namespace {

constexpr std::uint32_t kAllPlanes = ~std::uint32_t{0};

std::size_t rowBytes(int width) { return static_cast<std::size_t>(width) * sizeof(std::uint32_t); }

}  // namespace

Point ShmScreen::captureMoment() {
  prefetch_ = plannedPrefetch();
  const std::optional<xcb_shm_get_image_cookie_t> rows = prefetch_ ? requestRows(*prefetch_) : std::nullopt;
  const Point pointer = cursorPosition();
  if (rows && !rowsArrived(*rows, *prefetch_)) prefetch_.reset();
  return pointer;
}

void ShmScreen::noteCopy(const Display& d, const Bitmap& b, int width) {
  if (b.shm && width == b.width) lastCopy_ = LastCopy{d.name, d.region, b.width, b.height};
}

std::optional<ShmScreen::Prefetch> ShmScreen::plannedPrefetch() {
  if (!reports_ || !shm_ || !spare_ || !lastCopy_) return std::nullopt;
  reports_->readArrived();
  const LastCopy& last = *lastCopy_;
  int top = 0;
  int bottom = 0;
  if (!reports_->drawnRows(last.name, top, bottom)) return std::nullopt;
  bottom = std::min({bottom, last.region.height, last.height});
  if (top >= bottom || spare_->size() < static_cast<std::size_t>(bottom) * rowBytes(last.width)) {
    return std::nullopt;
  }
  return Prefetch{last, top, bottom - top, spare_.get(), reports_->reportsRead()};
}

std::optional<xcb_shm_get_image_cookie_t> ShmScreen::requestRows(const Prefetch& p) {
  const MonitorRegion& r = p.copy.region;
  return xcb_shm_get_image(x_.get(), x_.root(), static_cast<std::int16_t>(r.x),
                           static_cast<std::int16_t>(r.y + p.top), static_cast<std::uint16_t>(p.copy.width),
                           static_cast<std::uint16_t>(p.count), kAllPlanes, XCB_IMAGE_FORMAT_Z_PIXMAP,
                           p.segment->serverSeg(), static_cast<std::uint32_t>(p.top * rowBytes(p.copy.width)));
}

bool ShmScreen::rowsArrived(xcb_shm_get_image_cookie_t cookie, const Prefetch& p) {
  const XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(x_.get(), cookie, nullptr));
  return reply && reply->size == p.count * rowBytes(p.copy.width);
}

bool ShmScreen::takePrefetched(const Display& d, Bitmap& b, int top, int count) {
  const std::optional<Prefetch> p = std::exchange(prefetch_, std::nullopt);
  if (!p || p->copy.name != d.name || p->copy.region != d.region || p->segment != b.shm.get() ||
      p->copy.width != b.width || top < p->top || top + count > p->top + p->count ||
      reports_->reportsRead() != p->reportsAt) {
    return false;
  }
  std::fill_n(b.own.begin() + top, count, std::uint8_t{1});
  ++prefetchedCopies_;
  return true;
}
