/*
 * Attaches and detaches the virtual mirror display beside the primary. Both directions fill a
 * DisplayMode for the mirror device, then go through storeAndApply, which stores the mode without
 * a reset and applies the stored settings. The outcome is recorded in the session's
 * extScreenEnabled flag. Enabling finds the mirror by walking the device list with
 * IsMirrorDisplay; disabling uses FindMirrorDisplay.
 */
#include "common/session_state.h"
#include "displaycfg/display_devices.h"
#include "displaycfg/display_mode_control.h"
#include "log/log.h"
#include "platform/platform.h"

namespace {

// Attach and detach are stored and take effect together at the global apply.
constexpr std::uint32_t kStoreFlags = kChangeUpdateRegistry | kChangeNoReset;
constexpr std::uint32_t kAttachWidth = 800;
constexpr std::uint32_t kAttachHeight = 600;

// Both calls are made; true only when both succeed.
bool storeAndApply(const DisplayDevice& device, const DisplayMode& mode) {
  DisplaySettings& displays = *platform().displays;
  // Both results are taken before they are compared, so applyStored runs even when storing the
  // mode failed.
  const DisplayChangeResult stored = displays.changeDevice(device.name, mode, kStoreFlags);
  const DisplayChangeResult applied = displays.applyStored();
  return stored == kDisplayChangeSuccessful && applied == kDisplayChangeSuccessful;
}

}  // namespace

ResultCode OV_EnableMonitor() {
  constexpr const char* kName = "OV_EnableMonitor";
  DisplaySettings& displays = *platform().displays;
  const int primaryWidth = displays.primarySize().width;
  DisplayDevice mirror;
  bool found = false;
  // The walk stops at the first mirror or at the first index the platform has no device for;
  // `mirror` holds the mirror only when found is true.
  for (std::uint32_t i = 0; !found && displays.enumDevice(i, mirror); ++i) {
    LogInfo("%s : found device(%s).\n", kName, mirror.deviceString);
    found = IsMirrorDisplay(mirror);
  }
  if (!found) {
    LogError("%s : cannot found driver %s.\n", kName, kMirrorDeviceString);
    return kErrNoDisplayDevice;
  }
  DisplayMode mode;
  mode.fields = DisplayMode::kPosition | DisplayMode::kBitsPerPel | DisplayMode::kPelsWidth |
                DisplayMode::kPelsHeight;
  // The mirror starts at the primary's right edge: beside a 1920-wide primary it covers x 1920 to
  // 2719 at 800 x 600.
  mode.positionX = primaryWidth;
  mode.pelsWidth = kAttachWidth;
  mode.pelsHeight = kAttachHeight;
  if (!storeAndApply(mirror, mode)) {
    LogError("%s : %s cannot be enabled.\n", kName, kMirrorDeviceString);
    return kErrAttachMirror;
  }
  // Set only on success; resize in the screen-mode switch reads this flag to attach the display
  // before changing the extension's size.
  session().extScreenEnabled = 1;
  return kOk;
}

ResultCode OV_DisableMonitor() {
  constexpr const char* kName = "OV_DisableMonitor";
  DisplayDevice mirror;
  if (!FindMirrorDisplay(mirror)) {
    LogError("%s : cannot found driver %s.\n", kName, kMirrorDeviceString);
    return kErrNoDisplayDevice;
  }
  // A zero size takes the display off the desktop.
  DisplayMode mode;
  mode.fields = DisplayMode::kPosition | DisplayMode::kBitsPerPel | DisplayMode::kPelsWidth |
                DisplayMode::kPelsHeight | DisplayMode::kDisplayFlags |
                DisplayMode::kDisplayFrequency;
  if (!storeAndApply(mirror, mode)) {
    LogError("%s : %s cannot be disabled.\n", kName, kMirrorDeviceString);
    return kErrDetachMirror;
  }
  // Cleared only once the detach has been applied; a failed detach leaves the flag as it was.
  session().extScreenEnabled = 0;
  return kOk;
}
