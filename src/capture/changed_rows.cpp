/*
 * Decides how much of the next capture to redo, from the record of the last capture kept in
 * session state. continuesLastCapture accepts that record only when it is valid, the port gives no
 * cause for a whole capture, the keys match and captureGeneration has not moved. nothingToRead and
 * rowsToRead then cut the work down to the drawn rows plus those under the old and new pointer.
 * recordCapture stores the result for the next call, and noteWholeCaptures logs each run of whole
 * captures once.
 */
#include "capture/changed_rows.h"

#include <algorithm>
#include <cstring>

#include "capture/cursor_drawing.h"
#include "common/session_state.h"
#include "log/log.h"

namespace {

using Everything = ScreenChanges::Everything;

// Compares only the identifying fields, leaving out validity, generation, pointer and written
// lines.
bool sameKey(const CaptureRecord& a, const CaptureRecord& b) {
  return a.source == b.source && a.fit == b.fit && a.pictureWidth == b.pictureWidth &&
         a.pictureHeight == b.pictureHeight && std::strcmp(a.device, b.device) == 0 &&
         a.displayX == b.displayX && a.displayY == b.displayY &&
         a.displayWidth == b.displayWidth && a.displayHeight == b.displayHeight;
}

// Why whole captures are made, for the log; null where that is the port's
// normal way (it keeps no record) and not worth a line.
const char* wholeCauseText(Everything cause) {
  // No and Untracked give null, so noteWholeCaptures never logs them.
  switch (cause) {
    case Everything::NoDamage:
      return "the X server does not report what is drawn (no DAMAGE)";
    case Everything::Geometry:
      return "the screen's mode or the display's place or size changed";
    case Everything::Outputs:
      return "an output changed";
    case Everything::ScreenSaver:
      return "the screen saver came or went";
    case Everything::LostReport:
      return "a report of what was drawn may have been lost";
    case Everything::No:
    case Everything::Untracked:
      break;
  }
  return nullptr;
}

}  // namespace

RowSpan unite(RowSpan a, RowSpan b) {
  // An empty side is dropped rather than stretched to: unite({5,5}, {10,20}) is {10,20}, not
  // {5,20}.
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.top, b.top), std::max(a.bottom, b.bottom)};
}

RowSpan clip(RowSpan r, int top, int bottom) {
  // The result can be empty when r lies outside the range; for example, clip({30,40}, 0, 20) is
  // {30,20}.
  return {std::max(r.top, top), std::min(r.bottom, bottom)};
}

RowSpan pointerRows(const CursorImage& image, int top, int height) {
  // Example: a 32-row image with top -5 on a 20-row display gives {-5,27}, which clips to {0,20}.
  return clip({top, top + image.height}, 0, height);
}

CaptureRecord captureKey(int source, int fit, int pictureWidth, int pictureHeight, const char* device,
                         const DisplayMode& mode) {
  CaptureRecord key;
  key.source = source;
  key.fit = fit;
  key.pictureWidth = pictureWidth;
  key.pictureHeight = pictureHeight;
  // At most 31 characters are copied and key.device starts zeroed, so its last byte stays zero and
  // sameKey's strcmp always finds an end.
  std::strncpy(key.device, device, CaptureRecord::kDeviceNameSize - 1);
  key.displayX = mode.positionX;
  key.displayY = mode.positionY;
  key.displayWidth = static_cast<int>(mode.pelsWidth);
  key.displayHeight = static_cast<int>(mode.pelsHeight);
  return key;
}

bool continuesLastCapture(const CaptureRecord& key, const ScreenChanges& changes) {
  const SessionState& s = session();
  const CaptureRecord& last = s.lastCapture;
  // The generation test catches any other write of captureBuffer since the record was made.
  return last.valid && changes.everything == Everything::No && sameKey(last, key) &&
         last.generation == s.captureGeneration;
}

bool nothingToRead(const ScreenChanges& changes, Point pointer, bool shapeMatters) {
  const CaptureRecord& last = session().lastCapture;
  // Checks neither the record's validity nor its key, so the result means something only after
  // continuesLastCapture has returned true.
  return changes.nothingDrawn() && !(shapeMatters && changes.cursorShape) &&
         pointer.x == last.pointerX && pointer.y == last.pointerY;
}

RowSpan rowsToRead(const ScreenChanges& changes, Point pointerAt, RowSpan pointer, bool shapeMatters,
                   int pictureRows) {
  const CaptureRecord& last = session().lastCapture;
  RowSpan rows{changes.top, changes.bottom};
  const bool moved = pointerAt.x != last.pointerX || pointerAt.y != last.pointerY;
  if (moved || (shapeMatters && changes.cursorShape)) {
    // A pointer that moved or changed must be erased where it was and drawn where it is now. unite
    // gives a single span: drawn {100,110}, old {40,72} and new {50,82} give {40,110}, including
    // the rows in between.
    rows = unite(rows, unite({last.pointerTop, last.pointerBottom}, pointer));
  }
  return clip(rows, 0, pictureRows);
}

PictureDescription pictureToWrite(const ScreenChanges& changes, Point pointerAt, bool shapeMatters,
                                  bool continues, int width, int height) {
  const CaptureRecord& last = session().lastCapture;
  const bool pointerAsBefore = pointerAt.x == last.pointerX && pointerAt.y == last.pointerY &&
                               !(shapeMatters && changes.cursorShape);
  // When the pointer moved or changed, its old or new image may reach any column, so the whole
  // width is written.
  if (!continues || !pointerAsBefore) return {width, height};
  return {width, height, changes.left, changes.right};
}

bool copyForCapture(Screen& screen, ScreenObject display, ScreenObject bitmap, bool continues,
                    RowSpan rows) {
  return continues ? screen.copyRows(display, bitmap, rows.top, rows.count())
                   : screen.copyDisplay(display, bitmap);
}

void drawPointerInRows(Screen& screen, ScreenObject bitmap, const CursorImage& image, int left,
                       int top, RowSpan band) {
  if (band.empty()) return;
  const BitmapPixels rows = screen.pixelRows(bitmap, band.top, band.count());
  // The cursor's top is made relative to the band's first row: top 50 with band {60,70} draws it
  // at y -10, so drawCursor skips its first 10 rows. A null pixel pointer leaves the bitmap
  // unchanged.
  if (rows.data) drawCursor(rows, image, left, top - band.top);
}

void recordCapture(const CaptureRecord& key, Point pointerAt, RowSpan pointer, WrittenLines written) {
  SessionState& s = session();
  // key carries a zero loggedWholeCause, so the logged cause is saved before the overwrite and put
  // back afterwards; this lets it outlive the record.
  const int logged = s.lastCapture.loggedWholeCause;
  s.lastCapture = key;
  s.lastCapture.valid = true;
  // Taken at this moment, so a later continuesLastCapture matches only if nothing has advanced
  // captureGeneration since this call.
  s.lastCapture.generation = s.captureGeneration;
  s.lastCapture.written = written;
  s.lastCapture.pointerX = pointerAt.x;
  s.lastCapture.pointerY = pointerAt.y;
  s.lastCapture.pointerTop = pointer.top;
  s.lastCapture.pointerBottom = pointer.bottom;
  s.lastCapture.loggedWholeCause = logged;
}

WrittenLines linesOfRows(std::uint64_t over, int pictureHeight, RowSpan rows) {
  // Picture lines are bottom-up, so display row r is line pictureHeight-1-r. For example, rows
  // {10,20} of a 100-line picture give first 80 and count 10.
  return {over, pictureHeight - rows.bottom, rows.count()};
}

void noteWholeCaptures(const char* caller, Everything cause) {
  int& logged = session().lastCapture.loggedWholeCause;
  // A report of what changed ends the run, so the next cause is logged again.
  if (cause == Everything::No) {
    logged = 0;
    return;
  }
  const char* text = wholeCauseText(cause);
  // With null text, or the same cause as the one last logged, no line is written and `logged`
  // keeps its value.
  if (!text || logged == static_cast<int>(cause)) return;
  logged = static_cast<int>(cause);
  LogInfo("%s: the screen is read whole: %s.\n", caller, text);
}
