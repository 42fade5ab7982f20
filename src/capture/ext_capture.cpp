#include "capture/arrow_cursor.h"
#include "capture/changed_rows.h"
#include "capture/picture_bounds.h"
#include "capture/screen_capture.h"
#include "capture/screen_objects.h"
#include "common/session_state.h"
#include "displaycfg/display_devices.h"
#include "log/log.h"
#include "platform/platform.h"

namespace {

constexpr const char* kName = "OV_CaptureExtScreen";

ResultCode copyFailed() {
  LogError("%s : cannot get screen image copy.\n", kName);
  return kErrScreenCopy;
}

bool findMirror(DisplayDevice& mirror) {
  DisplaySettings& displays = *platform().displays;
  for (std::uint32_t i = 0; displays.enumDevice(i, mirror); ++i) {
    if (IsMirrorDisplay(mirror)) return true;
  }
  return false;
}

}  // namespace

ResultCode OV_CaptureExtScreen() {
  DisplayDevice mirror;
  if (!findMirror(mirror)) {
    LogError("%s : No driver '%s' found.\n", kName, kMirrorDeviceString);
    return kErrNoDisplayDevice;
  }
  DisplayMode mode;
  if (!platform().displays->currentMode(mirror.name, mode)) return copyFailed();
  const int w = static_cast<int>(mode.pelsWidth);
  const int h = static_cast<int>(mode.pelsHeight);
  // The user may set the virtual display to any of its modes; a picture the
  // panel cannot show is refused rather than cut or sheared.
  if (!fitsPanel(w, h)) {
    LogError("%s : ext screen %d x %d is larger than the panel.\n", kName, w, h);
    return kErrScreenCopy;
  }
  if (!fitsCaptureBuffer(w, h)) {
    LogError("%s : ext screen %d x %d does not fit the capture buffer.\n", kName, w, h);
    return kErrScreenCopy;
  }

  Screen& screen = *platform().screen;
  // First, so that the port has heard of everything drawn before it.
  const Point pos = screen.captureMoment();
  ScopedScreenObject display(screen, screen.openDisplay(mirror.name));
  if (!display) return copyFailed();
  SessionState& s = session();
  const CaptureRecord key = captureKey(kCapExtension, 0, w, h, mirror.name, mode);
  const ScreenChanges changes = screen.takeChanges(display.get());
  noteWholeCaptures(kName, changes.everything);
  // The arrow never changes its image.
  const bool continues = continuesLastCapture(key, changes);
  if (continues && nothingToRead(changes, pos, false)) return kOk;
  // The buffer may change from here, and the port has forgotten what it told.
  s.lastCapture.valid = false;

  ScopedScreenObject bitmap(screen, screen.createBitmap(display.get(), w, h));
  if (!bitmap) return copyFailed();
  // The arrow goes where the pointer is strictly inside the display's
  // columns; y is not tested.
  const long long x = pos.x;
  const bool drawn = mode.positionX < x && x < static_cast<long long>(mode.positionX) + w;
  const CursorImage& arrow = OV_CreateArrowCursor();
  const int left = pos.x - mode.positionX;
  const int top = pos.y - mode.positionY;
  const RowSpan pointer = drawn ? pointerRows(arrow, top, h) : RowSpan{};
  RowSpan rows{0, h};
  if (continues) {
    rows = rowsToRead(changes, pos, pointer, false, h);
    if (rows.empty()) {
      recordCapture(key, pos, pointer, {s.captureGeneration, 0, 0});
      return kOk;
    }
  }
  if (!copyForCapture(screen, display.get(), bitmap.get(), continues, rows)) return copyFailed();
  if (drawn) drawPointerInRows(screen, bitmap.get(), arrow, left, top, clip(pointer, rows.top, rows.bottom));
  const WrittenLines written = linesOfRows(s.captureGeneration, h, rows);
  const std::span<std::uint8_t> picture = captureSpan().subspan(written.first * pictureStride(w));
  if (!screen.retrieve(bitmap.get(), pictureToWrite(changes, pos, false, continues, w, h), written.first,
                      written.count, picture)) {
    return copyFailed();
  }
  recordCapture(key, pos, pointer, written);
  return kOk;
}
