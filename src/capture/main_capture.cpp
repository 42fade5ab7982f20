#include <algorithm>

#include "capture/centre_fit.h"
#include "capture/changed_rows.h"
#include "capture/picture_bounds.h"
#include "capture/screen_capture.h"
#include "capture/screen_objects.h"
#include "common/session_state.h"
#include "common/transfer_gate.h"
#include "displaycfg/display_devices.h"
#include "log/log.h"
#include "platform/platform.h"

namespace {

constexpr const char* kName = "OV_CaptureMainScreen";
constexpr const char* kOversizeText =
    "系统主屏幕分辨率超过Kelvaro所支持的最高分辨率\n请确保分辨率在1600x1200以下";
constexpr const char* kPlainText = "不能捕获屏幕图像!";
constexpr const char* kWarningCaption = "警告";
constexpr std::uint32_t kOversizeBoxMs = 4000;
constexpr std::uint32_t kOversizePauseMs = 2000;

// The screen is larger than the panel in a fit that cannot show it: tell the
// user and hold the worker back a while, once its pass has left the gate.
void warnOversize() {
  transferGate().afterPass([] {
    if (TimedMessageBox* box = session().messageBoxTimeout) {
      box->show(0, kOversizeText, kWarningCaption, MessageBoxKind::Ok, kOversizeBoxMs);
    } else {
      platform().ui->messageBox(0, kPlainText, kWarningCaption, MessageBoxKind::Ok);
    }
    platform().clock->sleepMs(kOversizePauseMs);
  });
}

ResultCode copyFailed() {
  LogError("%s : cannot get screen image copy.\n", kName);
  return kErrScreenCopy;
}

// Retrieves display rows `rows` at the screen's own size into the scratch
// picture and puts them in the middle of the white picture; a whole capture
// draws the white and the outline first.
ResultCode centre(Screen& screen, ScreenObject bitmap, int pW, int pH, int sW, int sH, RowSpan rows,
                  bool whole) {
  SessionState& s = session();
  const int first = sH - rows.bottom;
  const std::span<std::uint8_t> scratch(s.mainScreenScratch);
  if (!screen.retrieve(bitmap, {sW, sH}, first, rows.count(), scratch.subspan(first * pictureStride(sW)))) {
    return copyFailed();
  }
  if (whole) {
    centreOnWhite(captureSpan(), pW, pH, s.mainScreenScratch, sW, sH);
  } else {
    placeCentredRows(captureSpan(), pW, pH, s.mainScreenScratch, sW, sH, first, rows.count());
  }
  return kOk;
}

// Retrieves display rows `rows` into their lines of `picture`, which the
// screen's top-left corner starts.
ResultCode place(Screen& screen, ScreenObject bitmap, const PictureDescription& picture, RowSpan rows) {
  const int first = picture.height - rows.bottom;
  const std::span<std::uint8_t> lines = captureSpan().subspan(first * pictureStride(picture.width));
  if (!screen.retrieve(bitmap, picture, first, rows.count(), lines)) return copyFailed();
  return kOk;
}

}  // namespace

ResultCode OV_CaptureMainScreen(int pW, int pH) {
  if (!fitsCaptureBuffer(pW, pH)) {
    LogError("%s : panel size %d x %d does not fit the capture buffer.\n", kName, pW, pH);
    return kErrScreenCopy;
  }
  DisplayDevice primary;
  if (!FindPrimaryDisplay(primary)) {
    LogError("%s : No primary screen found.\n", kName);
    return kErrNoDisplayDevice;
  }
  DisplayMode mode;
  if (!platform().displays->currentMode(primary.name, mode)) return copyFailed();
  const int sW = static_cast<int>(mode.pelsWidth);
  const int sH = static_cast<int>(mode.pelsHeight);

  Screen& screen = *platform().screen;
  // First, so that the port has heard of everything drawn before it.
  const Point pos = screen.captureMoment();
  ScopedScreenObject display(screen, screen.openDisplay(primary.name));
  if (!display) {
    LogError("%s : Cannot get hdc.\n", kName);
    return kErrNoDeviceContext;
  }
  SessionState& s = session();
  const int fit = s.mainScreenForceMode;
  const CaptureRecord key = captureKey(kCapPrimary, fit, pW, pH, primary.name, mode);
  const ScreenChanges changes = screen.takeChanges(display.get());
  noteWholeCaptures(kName, changes.everything);
  const bool continues = continuesLastCapture(key, changes);
  if (continues && nothingToRead(changes, pos, true)) return kOk;
  // The buffer may change from here, and the port has forgotten what it told.
  s.lastCapture.valid = false;

  ScopedScreenObject bitmap(screen, screen.createBitmap(display.get(), sW, sH));
  if (!bitmap) return copyFailed();
  CursorImage cursor;
  const bool haveCursor = screen.currentCursor(cursor);
  if (!haveCursor) LogWarning("%s: cannot get cursor info.\n", kName);
  if (fit != kForceNormal && (sW > pW || sH > pH)) {
    warnOversize();
    return kOk;
  }

  // The pointer in the display's own coordinates. Only x is tested, and
  // x == sW still draws: the hot spot may pull the cursor back onto the screen.
  const int left = pos.x - mode.positionX - cursor.hotX;
  const int top = pos.y - mode.positionY - cursor.hotY;
  const bool drawn = haveCursor && pos.x - mode.positionX <= sW;
  const RowSpan pointer = drawn ? pointerRows(cursor, top, sH) : RowSpan{};
  // A centred picture shows every row of the screen, the others the rows
  // down to the panel's height.
  const int shownRows = fit == kForceCentre ? sH : std::min(sH, pH);
  RowSpan rows{0, fit == kForceCentre ? sH : pH};
  if (continues) {
    rows = rowsToRead(changes, pos, pointer, true, shownRows);
    if (rows.empty()) {
      recordCapture(key, pos, pointer, {s.captureGeneration, 0, 0});
      return kOk;
    }
  }
  if (!copyForCapture(screen, display.get(), bitmap.get(), continues, rows)) return copyFailed();
  if (drawn) drawPointerInRows(screen, bitmap.get(), cursor, left, top, clip(pointer, rows.top, rows.bottom));
  const std::uint64_t before = s.captureGeneration;
  // A centred picture's lines are counted as all written.
  const WrittenLines written =
      fit == kForceCentre ? WrittenLines{before, 0, pH} : linesOfRows(before, pH, rows);
  const ResultCode r = fit == kForceCentre ? centre(screen, bitmap.get(), pW, pH, sW, sH, rows, !continues)
                                           : place(screen, bitmap.get(),
                                                   pictureToWrite(changes, pos, true, continues, pW, pH), rows);
  if (r == kOk) recordCapture(key, pos, pointer, written);
  return r;
}
