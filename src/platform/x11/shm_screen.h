#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/x11/randr_monitors.h"
#include "platform/x11/screen_reports.h"
#include "platform/x11/shm_segment.h"
#include "platform/x11/xcb_connection.h"

// Screen copies from the root window of an X display: a display is the
// rectangle of a RandR monitor (an output, or the extension display), a copy
// is the server writing that rectangle into a shared memory bitmap (MIT-SHM),
// or sending it over the connection where shared memory cannot be had. Only
// 24-bit true colour roots (depth 24 or 32, 8 bits a channel, 32 bits a pixel,
// least significant byte first) are handled; others are refused at start.
// The cursor comes from XFixes; what changed between two captures of a
// display from DAMAGE and the server's other reports (ScreenReports), which
// also say when the monitors' rectangles and the cursor's image must be read
// again. One thread at a time, except that cursorPosition() may be asked from
// another: it touches only the connection, which xcb keeps safe across
// threads.
class ShmScreen : public Screen {
 public:
  enum class Transfer { SharedMemoryWhereAvailable, Connection };
  // Untracked reports every display as changed, as a port without DAMAGE
  // does, and reads every monitor and cursor afresh.
  enum class Changes { Tracked, Untracked };

  explicit ShmScreen(const char* displayName = nullptr,
                     Transfer transfer = Transfer::SharedMemoryWhereAvailable,
                     Changes changes = Changes::Tracked);
  ~ShmScreen() override;

  // False when the display cannot be reached or its pixels are not handled;
  // error() then says why.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // True while copies go through shared memory.
  bool sharedMemory() const { return shm_; }
  // True while the server reports what is drawn.
  bool tracksChanges() const { return reports_ && reports_->tracking(); }

  ScreenObject openDisplay(std::string_view deviceName) override;
  ScreenObject createBitmap(ScreenObject display, int width, int height) override;
  bool copyDisplay(ScreenObject display, ScreenObject bitmap) override;
  bool copyRows(ScreenObject display, ScreenObject bitmap, int top, int count) override;
  BitmapPixels pixelRows(ScreenObject bitmap, int top, int count) override;
  int retrieve(ScreenObject bitmap, const PictureDescription& picture, int firstLine, int lines,
               std::span<std::uint8_t> dest) override;
  void release(ScreenObject object) override;
  Point cursorPosition() override;
  Point captureMoment() override;
  bool currentCursor(CursorImage& out) override;
  ScreenChanges takeChanges(ScreenObject display) override;

  // Objects made and not yet released.
  std::size_t liveObjects() const { return displays_.size() + bitmaps_.size(); }
  // Copies served by rows read in a capture's moment.
  std::uint64_t prefetchedCopies() const { return prefetchedCopies_; }

 private:
  struct Display {
    std::string name;
    MonitorRegion region;
  };
  struct Bitmap {
    int width = 0;
    int height = 0;
    std::unique_ptr<ShmSegment> shm;
    std::vector<std::uint32_t> plain;
    std::uint32_t* data = nullptr;
    // Per row: holds this bitmap's own pixels (copied, or cleared black).
    // The others may hold a former bitmap's and are cleared only when
    // something would see them, so that a copy of some rows costs those rows.
    std::vector<std::uint8_t> own;
  };
  // Row y of the bitmap, cleared first if it is not yet its own.
  static std::uint32_t* ownRow(Bitmap& b, int y);
  std::string checkFormat() const;
  // A segment for `bytes`: the one kept from a released bitmap when it is
  // large enough, else a new one; null when shared memory fails.
  std::unique_ptr<ShmSegment> segment(std::size_t bytes);
  // Copies display rows top to top + count, `width` pixels of each, into the
  // same bitmap rows.
  bool copyBand(const MonitorRegion& r, int top, int width, int count, Bitmap& b);
  bool copyThroughSegment(const MonitorRegion& r, int top, int count, Bitmap& b);
  bool copyThroughConnection(const MonitorRegion& r, int top, int width, int count, Bitmap& b);
  bool fetchCursor(CursorImage& out);

  // The display and bitmap of the last copy through shared memory: the next
  // capture is most likely of them again.
  struct LastCopy {
    std::string name;
    MonitorRegion region;
    int width = 0;
    int height = 0;
  };
  // Rows the server wrote into the spare segment in a capture's moment, with
  // the count of reports read before they were asked for: a report read
  // after may be of drawing the rows do not show.
  struct Prefetch {
    LastCopy copy;
    int top = 0;
    int count = 0;
    const ShmSegment* segment = nullptr;
    std::uint64_t reportsAt = 0;
  };
  void noteCopy(const Display& d, const Bitmap& b, int width);
  std::optional<Prefetch> plannedPrefetch();
  std::optional<xcb_shm_get_image_cookie_t> requestRows(const Prefetch& p);
  bool rowsArrived(xcb_shm_get_image_cookie_t cookie, const Prefetch& p);
  // True when the prefetch holds rows top to top + count of the display for
  // this bitmap, still as the server last reported them.
  bool takePrefetched(const Display& d, Bitmap& b, int top, int count);

  XcbConnection x_;
  std::string error_;
  bool shm_ = false;
  bool xfixes_ = false;
  std::unique_ptr<ScreenReports> reports_;
  CursorImage cursor_;  // as last fetched
  std::map<ScreenObject, Display> displays_;
  std::map<ScreenObject, Bitmap> bitmaps_;
  // The storage of the last released bitmap: the capture makes a bitmap of
  // the same size every frame, and a new segment would be new pages each time.
  std::unique_ptr<ShmSegment> spare_;
  std::vector<std::uint32_t> sparePlain_;
  std::vector<std::uint8_t> spareOwn_;
  ScreenObject next_ = 1;
  std::optional<LastCopy> lastCopy_;
  std::optional<Prefetch> prefetch_;
  std::uint64_t prefetchedCopies_ = 0;
};
