#include "capture/arrow_cursor.h"
#include "capture/cursor_drawing.h"
#include "capture/picture_bounds.h"
#include "capture/screen_capture.h"
#include "capture/screen_objects.h"
#include "displaycfg/display_devices.h"
#include "log/log.h"
#include "platform/platform.h"

namespace {

constexpr const char* kName = "OV_CaptureExtScreen";
// Assumed width of the primary screen when no primary precedes the mirror.
constexpr int kDefaultPrimaryWidth = 1024;

ResultCode copyFailed() {
  LogError("%s : cannot get screen image copy.\n", kName);
  return kErrScreenCopy;
}

// Finds the mirror device and the width of the primary screen enumerated
// before it; the virtual display sits right of that primary.
bool findMirror(DisplayDevice& mirror, int& primaryWidth) {
  DisplaySettings& displays = *platform().displays;
  primaryWidth = kDefaultPrimaryWidth;
  for (std::uint32_t i = 0; displays.enumDevice(i, mirror); ++i) {
    DisplayMode mode;
    if (mirror.primary && displays.currentMode(mirror.name, mode)) {
      primaryWidth = static_cast<int>(mode.pelsWidth);
    }
    if (IsMirrorDisplay(mirror)) return true;
  }
  return false;
}

}  // namespace

ResultCode OV_CaptureExtScreen() {
  DisplayDevice mirror;
  int primaryWidth = 0;
  if (!findMirror(mirror, primaryWidth)) {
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
  ScopedScreenObject display(screen, screen.openDisplay(mirror.name));
  if (!display) return copyFailed();
  ScopedScreenObject bitmap(screen, screen.createBitmap(display.get(), w, h));
  if (!bitmap) return copyFailed();

  const Point pos = screen.cursorPosition();
  if (!screen.copyDisplay(display.get(), bitmap.get())) return copyFailed();
  // The display starts at desktop x = primaryWidth, y = 0; y is not tested.
  const long long x = pos.x;
  if (primaryWidth < x && x < static_cast<long long>(primaryWidth) + w) {
    drawCursor(screen.pixels(bitmap.get()), OV_CreateArrowCursor(), pos.x - primaryWidth, pos.y);
  }
  if (!screen.retrieve(bitmap.get(), {w, h}, 0, h, captureSpan())) return copyFailed();
  return kOk;
}
