/*
 * Opens an X connection and copies the areas of RandR monitors on the root window into bitmaps.
 * Copies go through a MIT-SHM segment when the server offers one, else through GetImage replies
 * over the connection. Displays and bitmaps draw handles from one counter, next_, and 0 is
 * returned on failure. Each bitmap keeps an own flag per row: a row handed out before any copy
 * reached it is first cleared to black, and copies set the flags. A released bitmap leaves its
 * segment and buffers as spares for the next createBitmap.
 */
#include "platform/x11/shm_screen.h"

#include <xcb/xfixes.h>

#include <algorithm>
#include <cstring>

#include "platform/bgr_rows.h"
#include "platform/picture_lines.h"
#include "platform/x11/xcb_reply.h"

namespace {

// With every bit plane set, the full pixel values are returned.
constexpr std::uint32_t kAllPlanes = ~std::uint32_t{0};
constexpr std::uint32_t kRedMask = 0x00FF0000;
constexpr std::uint32_t kGreenMask = 0x0000FF00;
constexpr std::uint32_t kBlueMask = 0x000000FF;
// Masking with kRgb clears the top byte of each pixel.
constexpr std::uint32_t kRgb = kRedMask | kGreenMask | kBlueMask;
constexpr int kBitsPerPixel = 32;

// Searches the screen's depths for the visual the root window uses; null when none matches.
const xcb_visualtype_t* rootVisual(const xcb_screen_t* s) {
  for (auto d = xcb_screen_allowed_depths_iterator(s); d.rem; xcb_depth_next(&d)) {
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
      if (v.data->visual_id == s->root_visual) return v.data;
    }
  }
  return nullptr;
}

// Returns 0 when the server lists no pixmap format for the depth, which then fails the 32-bit
// test.
int bitsPerPixel(const xcb_setup_t* setup, std::uint8_t depth) {
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
    if (f.data->depth == depth) return f.data->bits_per_pixel;
  }
  return 0;
}

bool hasExtension(xcb_connection_t* c, xcb_extension_t* extension) {
  const xcb_query_extension_reply_t* e = xcb_get_extension_data(c, extension);
  return e && e->present;
}

}  // namespace

// The message from checkFormat is kept in error_, but setup goes on whatever it says.
ShmScreen::ShmScreen(const char* displayName, Transfer transfer, Changes changes) : x_(displayName) {
  if (!x_.ok()) {
    error_ = x_.error();
    return;
  }
  error_ = checkFormat();
  xcb_connection_t* c = x_.get();
  // MIT-SHM is used only when asked for and when the server both has it and answers the version
  // query; a segment that fails later turns it off.
  if (transfer == Transfer::SharedMemoryWhereAvailable && hasExtension(c, &xcb_shm_id)) {
    shm_ = XcbReply<xcb_shm_query_version_reply_t>(
               xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr)) != nullptr;
  }
  if (hasExtension(c, &xcb_xfixes_id)) {
    // XFixes answers only a client that has said which version it speaks.
    xfixes_ = XcbReply<xcb_xfixes_query_version_reply_t>(xcb_xfixes_query_version_reply(
                  c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
                  nullptr)) != nullptr;
  }
  // ScreenReports is told whether XFixes answered, so it subscribes to cursor changes only then.
  if (changes == Changes::Tracked) reports_ = std::make_unique<ScreenReports>(x_, xfixes_);
}

ShmScreen::~ShmScreen() = default;

std::string ShmScreen::checkFormat() const {
  const xcb_screen_t* s = x_.screen();
  const xcb_visualtype_t* v = rootVisual(s);
  const int depth = s->root_depth;
  // Accepted: depth 24 or 32, a true-colour root visual with red, green and blue in bytes 2, 1 and
  // 0 of the pixel, and 32 bits per pixel at that depth. Depth 24 packed into 24-bit pixels, for
  // example, fails the last test.
  if ((depth != 24 && depth != 32) || !v || v->_class != XCB_VISUAL_CLASS_TRUE_COLOR ||
      v->red_mask != kRedMask || v->green_mask != kGreenMask || v->blue_mask != kBlueMask ||
      bitsPerPixel(xcb_get_setup(x_.get()), s->root_depth) != kBitsPerPixel) {
    return "the X display's screen has depth " + std::to_string(depth) +
           ", which is not handled: only 24-bit true colour (8 bits each of red, green and blue "
           "in 32-bit pixels) is";
  }
  // The server's pixel bytes are used as they come, so only least-significant-first order gives
  // the layout the masks describe.
  if (xcb_get_setup(x_.get())->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
    return "the X display sends pixels most significant byte first, which is not handled";
  }
  return {};
}

// With reports, the rectangle may come from their cache; without them, it is read afresh each
// time.
ScreenObject ShmScreen::openDisplay(std::string_view deviceName) {
  if (!ok()) return 0;
  Display d{std::string(deviceName), {}};
  const bool found = reports_ ? reports_->monitor(d.name, d.region)
                              : findMonitor(x_.get(), x_.root(), deviceName, d.region);
  if (!found) return 0;
  displays_[next_] = std::move(d);
  return next_++;
}

std::unique_ptr<ShmSegment> ShmScreen::segment(std::size_t bytes) {
  // A spare segment that is large enough is reused whole, even when it is bigger than asked; a
  // smaller one stays spare.
  if (spare_ && spare_->size() >= bytes) return std::move(spare_);
  auto s = std::make_unique<ShmSegment>(x_.get(), bytes);
  if (s->ok()) return s;
  // The server cannot reach our memory (it runs elsewhere): copies go over
  // the connection from now on.
  shm_ = false;
  spare_.reset();
  return nullptr;
}

ScreenObject ShmScreen::createBitmap(ScreenObject display, int width, int height) {
  if (!displays_.contains(display) || width <= 0 || height <= 0) return 0;
  Bitmap b;
  b.width = width;
  b.height = height;
  const std::size_t count = static_cast<std::size_t>(width) * height;
  // Asks for width * height * 4 bytes: 1920 by 1080 asks for 8294400.
  if (shm_) b.shm = segment(count * sizeof(std::uint32_t));
  if (b.shm) {
    b.data = reinterpret_cast<std::uint32_t*>(b.shm->data());
  } else {
    // Without a segment, the pixels live in a vector taken from a released bitmap when one was
    // kept.
    b.plain = std::move(sparePlain_);
    b.plain.resize(count);
    b.data = b.plain.data();
  }
  b.own = std::move(spareOwn_);
  // Every row starts not owned, holding whatever the reused memory held, until a copy or ownRow
  // claims it.
  b.own.assign(static_cast<std::size_t>(height), 0);
  bitmaps_[next_] = std::move(b);
  return next_++;
}

// Clears a row to zero the first time it is claimed without a copy, then marks it owned, so later
// calls leave its pixels alone.
std::uint32_t* ShmScreen::ownRow(Bitmap& b, int y) {
  std::uint32_t* row = b.data + static_cast<std::size_t>(y) * b.width;
  if (!b.own[y]) std::fill_n(row, b.width, 0u);
  b.own[y] = 1;
  return row;
}

// The reply only confirms that the server wrote count rows of the bitmap's width into the segment
// at byte offset top * rowBytes; the pixels are already in place.
bool ShmScreen::copyThroughSegment(const MonitorRegion& r, int top, int count, Bitmap& b) {
  xcb_connection_t* c = x_.get();
  const std::size_t rowBytes = static_cast<std::size_t>(b.width) * sizeof(std::uint32_t);
  const XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
      c,
      xcb_shm_get_image(c, x_.root(), static_cast<std::int16_t>(r.x),
                        static_cast<std::int16_t>(r.y + top), static_cast<std::uint16_t>(b.width),
                        static_cast<std::uint16_t>(count), kAllPlanes, XCB_IMAGE_FORMAT_Z_PIXMAP,
                        b.shm->serverSeg(), static_cast<std::uint32_t>(top * rowBytes)),
      nullptr));
  return reply && reply->size == count * rowBytes;
}

// Handles any width up to the bitmap's. Each reply row goes to the start of its bitmap row, and
// copyBand has already blackened the rest.
bool ShmScreen::copyThroughConnection(const MonitorRegion& r, int top, int width, int count, Bitmap& b) {
  xcb_connection_t* c = x_.get();
  const XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, x_.root(), static_cast<std::int16_t>(r.x),
                    static_cast<std::int16_t>(r.y + top), static_cast<std::uint16_t>(width),
                    static_cast<std::uint16_t>(count), kAllPlanes),
      nullptr));
  const std::size_t rowBytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
  // A missing or wrongly sized reply fails the copy, with nothing written.
  if (!reply || static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) != rowBytes * count) {
    return false;
  }
  const std::uint8_t* src = xcb_get_image_data(reply.get());
  for (int y = 0; y < count; ++y) {
    std::memcpy(b.data + static_cast<std::size_t>(top + y) * b.width, src + y * rowBytes, rowBytes);
  }
  return true;
}

bool ShmScreen::copyBand(const MonitorRegion& r, int top, int width, int count, Bitmap& b) {
  // Rows the copy covers only in part get their own black first.
  if (width < b.width) {
    for (int y = top; y < top + count; ++y) ownRow(b, y);
  }
  // The server writes rows of the copied width back to back: straight into
  // the bitmap only when that is the bitmap's own width.
  const bool copied = b.shm && width == b.width ? copyThroughSegment(r, top, count, b)
                                                : copyThroughConnection(r, top, width, count, b);
  // Only a successful copy marks its rows owned.
  if (copied) std::fill_n(b.own.begin() + top, count, std::uint8_t{1});
  return copied;
}

bool ShmScreen::copyDisplay(ScreenObject display, ScreenObject bitmap) {
  const auto d = displays_.find(display);
  const auto it = bitmaps_.find(bitmap);
  if (d == displays_.end() || it == bitmaps_.end()) return false;
  Bitmap& b = it->second;
  const MonitorRegion& r = d->second.region;
  const int width = std::min(r.width, b.width);
  const int height = std::min(r.height, b.height);
  if (width <= 0 || height <= 0) return false;
  // A full copy makes any pending prefetch stale, so the prefetch is dropped.
  prefetch_.reset();
  // The rows below the display's are black.
  for (int y = height; y < b.height; ++y) ownRow(b, y);
  if (!copyBand(r, 0, width, height, b)) return false;
  // noteCopy keeps only a full-width copy through shared memory, as the basis for a later
  // prefetch.
  noteCopy(d->second, b, width);
  return true;
}

bool ShmScreen::copyRows(ScreenObject display, ScreenObject bitmap, int top, int count) {
  const auto d = displays_.find(display);
  const auto it = bitmaps_.find(bitmap);
  if (d == displays_.end() || it == bitmaps_.end()) return false;
  Bitmap& b = it->second;
  const MonitorRegion& r = d->second.region;
  const int width = std::min(r.width, b.width);
  // The band must lie within both the display and the bitmap: top 1000 with count 100 on a
  // 1080-row display fails.
  if (width <= 0 || top < 0 || count <= 0 || top + count > std::min(r.height, b.height)) return false;
  // Rows already fetched in the pointer query's exchange are used as they stand, when they match
  // this display, bitmap and band.
  if (takePrefetched(d->second, b, top, count)) return true;
  if (!copyBand(r, top, width, count, b)) return false;
  noteCopy(d->second, b, width);
  return true;
}

BitmapPixels ShmScreen::pixelRows(ScreenObject handle, int top, int count) {
  const auto it = bitmaps_.find(handle);
  // A count past the end is cut short: top 1070 and count 20 on 1080 rows give 10.
  if (it == bitmaps_.end() || top < 0 || top >= it->second.height || count <= 0) return {};
  Bitmap& b = it->second;
  const int rows = std::min(count, b.height - top);
  for (int y = top; y < top + rows; ++y) {
    // A depth-32 root carries alpha in the top byte; ours is always zero.
    std::uint32_t* row = ownRow(b, y);
    for (std::uint32_t* p = row; p != row + b.width; ++p) *p &= kRgb;
  }
  return {b.data + static_cast<std::size_t>(top) * b.width, b.width, rows};
}

int ShmScreen::retrieve(ScreenObject handle, const PictureDescription& picture, int firstLine, int lines,
                        std::span<std::uint8_t> dest) {
  const auto it = bitmaps_.find(handle);
  if (it == bitmaps_.end()) return 0;
  Bitmap& b = it->second;
  // Rows not yet copied are blackened as the picture reader asks for them.
  return retrievePictureLines([&b](int y) { return ownRow(b, y); }, b.width, b.height, picture, firstLine, lines,
                              dest);
}

void ShmScreen::release(ScreenObject object) {
  // Displays and bitmaps share the handle space, so one erase attempt tells which kind the handle
  // was.
  if (displays_.erase(object) != 0) return;
  const auto it = bitmaps_.find(object);
  if (it == bitmaps_.end()) return;
  Bitmap& b = it->second;
  // Only the larger segment or buffer is kept as a spare; the smaller one is freed with the
  // bitmap.
  if (b.shm && (!spare_ || b.shm->size() > spare_->size())) spare_ = std::move(b.shm);
  if (b.plain.capacity() > sparePlain_.capacity()) sparePlain_ = std::move(b.plain);
  if (b.own.capacity() > spareOwn_.capacity()) spareOwn_ = std::move(b.own);
  bitmaps_.erase(it);
}

ScreenChanges ShmScreen::takeChanges(ScreenObject display) {
  const auto d = displays_.find(display);
  // An unknown display, or no reports, gives default-made changes.
  if (d == displays_.end() || !reports_) return {};
  return reports_->take(d->second.name, d->second.region);
}

// Gives (0, 0) when the connection is broken or the query fails. This query is the round trip that
// brings in reports sent before it.
Point ShmScreen::cursorPosition() {
  if (!x_.ok()) return {};
  xcb_connection_t* c = x_.get();
  const XcbReply<xcb_query_pointer_reply_t> reply(
      xcb_query_pointer_reply(c, xcb_query_pointer(c, x_.root()), nullptr));
  if (!reply) return {};
  return {reply->root_x, reply->root_y};
}
