#include "capture/centre_fit.h"
#include "capture/cursor_drawing.h"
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

// Retrieves the screen at its own size into the scratch picture and centres it.
ResultCode centre(Screen& screen, ScreenObject bitmap, int pW, int pH, int sW, int sH) {
  SessionState& s = session();
  if (!screen.retrieve(bitmap, {sW, sH}, 0, sH, s.mainScreenScratch)) return copyFailed();
  centreOnWhite(captureSpan(), pW, pH, s.mainScreenScratch, sW, sH);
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
  ScopedScreenObject display(screen, screen.openDisplay(primary.name));
  if (!display) {
    LogError("%s : Cannot get hdc.\n", kName);
    return kErrNoDeviceContext;
  }
  ScopedScreenObject bitmap(screen, screen.createBitmap(display.get(), sW, sH));
  if (!bitmap) return copyFailed();

  const Point pos = screen.cursorPosition();
  CursorImage cursor;
  const bool haveCursor = screen.currentCursor(cursor);
  if (!haveCursor) LogWarning("%s: cannot get cursor info.\n", kName);

  if (!screen.copyDisplay(display.get(), bitmap.get())) return copyFailed();
  // Only x is tested, and x == sW still draws: the hot spot may pull the
  // cursor back onto the screen.
  if (haveCursor && pos.x <= sW) {
    drawCursor(screen.pixels(bitmap.get()), cursor, pos.x - cursor.hotX, pos.y - cursor.hotY);
  }

  const int fit = session().mainScreenForceMode;
  if (fit != kForceNormal && (sW > pW || sH > pH)) {
    warnOversize();
    return kOk;
  }
  if (fit == kForceCentre) return centre(screen, bitmap.get(), pW, pH, sW, sH);
  // The picture is panel-sized; only the part the screen covers is written.
  if (!screen.retrieve(bitmap.get(), {pW, pH}, 0, pH, captureSpan())) return copyFailed();
  return kOk;
}
