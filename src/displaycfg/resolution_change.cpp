/*
 * Changes and restores the sizes of the primary and of the virtual mirror display, skipping a
 * change when the display already has the requested size. OV_ChangeMainScreenRes sets the primary
 * to w x h at 32 bits per pixel. A size the platform reports as unreachable becomes
 * kErrSizeUnreachable, which OV_ChangeScreenMode turns into its stretch fallback; any other
 * failure shows a message box and re-applies the stored settings. mainScreenChanged records a
 * successful change; OV_RestoreMainScreenRes puts mainScreenOrigMode back, and
 * OV_MainScreenResChanged compares the live size with it.
 */
#include <cstdio>

#include "common/session_state.h"
#include "common/warning_box.h"
#include "displaycfg/display_devices.h"
#include "displaycfg/display_mode_control.h"
#include "log/log.h"
#include "platform/platform.h"

namespace {

constexpr const char* kErrorCaption = "错误";
constexpr std::uint32_t kPrimaryDepth = 32;
constexpr std::uint32_t kExtChangeFlags = kChangeUpdateRegistry | kChangeGlobal | kChangeReset;
// 1600 x 1200 either way round; the virtual display is asked twice for these.
constexpr long long kTwiceAskedPixels = 1920000;
constexpr const char* kStretchText = "主屏幕不能设为%d x %d, 将拉伸屏幕图像显示在Kelvaro上.";
// As long as the fit's oversize warning stays.
constexpr std::uint32_t kStretchNoticeMs = 4000;

// The primary cannot be given the panel's size: the user hears it once, and
// the caller has the capture stretch the screen instead. The notice asks
// nothing, so where the timed box is bound it closes itself, as the fit's
// oversize warning does: a start nobody attends goes on.
ResultCode sizeUnreachable(int w, int h) {
  LogWarning("%s : the primary takes %d x %d neither as a mode nor scaled, stretching instead.\n",
             "OV_ChangeMainScreenRes", w, h);
  // exchange(1) returns the earlier value, so only the first unreachable size of the session shows
  // the box; later ones are only logged.
  if (session().stretchFallbackTold.exchange(1) == 0) {
    char text[128];
    // snprintf cuts text longer than 127 bytes and always terminates it.
    std::snprintf(text, sizeof text, kStretchText, w, h);
    ShowWarningBox(text, kStretchNoticeMs);
  }
  return kErrSizeUnreachable;
}

}  // namespace

ResultCode OV_ChangeMainScreenRes(int w, int h) {
  constexpr const char* kName = "OV_ChangeMainScreenRes";
  DisplaySettings& displays = *platform().displays;
  const ScreenSize now = displays.primarySize();
  // Compared with the live primary size rather than curScreenWidth, so a request for the current
  // size returns kOk without touching mainScreenChanged.
  if (now.width == w && now.height == h) {
    LogInfo("%s : no need to change resolution.\n", kName);
    return kOk;
  }
  LogInfo("%s : change resolution %d x %d.\n", kName, w, h);
  DisplayMode mode;
  // No position field is set, so only the depth and the size are asked for.
  mode.fields = DisplayMode::kBitsPerPel | DisplayMode::kPelsWidth | DisplayMode::kPelsHeight;
  mode.bitsPerPel = kPrimaryDepth;
  mode.pelsWidth = static_cast<std::uint32_t>(w);
  mode.pelsHeight = static_cast<std::uint32_t>(h);
  const DisplayChangeResult result = displays.changePrimary(mode);
  // Checked before the general failure, so no error box appears here; the caller stretches the
  // picture instead.
  if (result == kDisplayChangeSizeUnreachable) return sizeUnreachable(w, h);
  if (result != kDisplayChangeSuccessful) {
    platform().ui->messageBox(0, "修改主屏幕分辨率失败!", kErrorCaption, MessageBoxKind::Ok);
    LogError("%s : change main screen resolution failed(%d:%d).\n", kName, w, h);
    // After a failed change the stored configuration is applied again.
    displays.applyStored();
    return kErrResolutionChange;
  }
  session().mainScreenChanged = 1;
  return kOk;
}

ResultCode OV_ChangeExtScreenRes(int w, int h) {
  constexpr const char* kName = "OV_ChangeExtScreenRes";
  DisplaySettings& displays = *platform().displays;
  DisplayDevice mirror;
  if (!FindMirrorDisplay(mirror)) {
    LogError("%s : no %s has been found while setting resolution.\n", kName, kMirrorDeviceString);
    return kErrResolutionChange;
  }
  DisplayMode current;
  // When currentMode fails, the size check is skipped and the change is attempted anyway.
  if (displays.currentMode(mirror.name, current) && static_cast<int>(current.pelsWidth) == w &&
      static_cast<int>(current.pelsHeight) == h) {
    LogInfo("%s : no need to set the same resolution on ext screen.\n", kName);
    return kOk;
  }
  DisplayMode mode;
  mode.fields = DisplayMode::kPelsWidth | DisplayMode::kPelsHeight;
  mode.pelsWidth = static_cast<std::uint32_t>(w);
  mode.pelsHeight = static_cast<std::uint32_t>(h);
  DisplayChangeResult result = displays.changeDevice(mirror.name, mode, kExtChangeFlags);
  // The product is taken in long long; 1600 x 1200 and 1200 x 1600 both give 1,920,000, so the
  // change is issued a second time and only the second result is checked.
  if (static_cast<long long>(w) * h == kTwiceAskedPixels) {
    result = displays.changeDevice(mirror.name, mode, kExtChangeFlags);
  }
  if (result != kDisplayChangeSuccessful) {
    platform().ui->messageBox(0, "修改扩展屏幕分辨率失败!", kErrorCaption, MessageBoxKind::Ok);
    LogError("%s : change ext screen resolution failed(%d:%d).\n", kName, w, h);
    displays.applyStored();
    return kErrResolutionChange;
  }
  return kOk;
}

ResultCode OV_RestoreMainScreenRes() {
  // The result of changePrimary is not checked; mainScreenChanged is cleared and kOk returned
  // either way.
  platform().displays->changePrimary(session().mainScreenOrigMode);
  session().mainScreenChanged = 0;
  return kOk;
}

int OV_MainScreenResChanged() {
  const ScreenSize now = platform().displays->primarySize();
  const DisplayMode& orig = session().mainScreenOrigMode;
  // Returns 1 when either dimension differs, e.g. a live 1920 x 1080 against a saved 1600 x 1200,
  // and 0 when both match.
  return static_cast<std::uint32_t>(now.width) != orig.pelsWidth ||
         static_cast<std::uint32_t>(now.height) != orig.pelsHeight;
}
