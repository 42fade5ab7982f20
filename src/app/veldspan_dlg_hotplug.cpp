// The panel coming and going: device arrival and removal, suspend and resume.

#include <algorithm>
#include <cstring>

#include "app/bootup_image.h"
#include "app/veldspan_dlg.h"
#include "app/vid_pid.h"
#include "common/session_state.h"
#include "common/transfer_gate.h"
#include "device/device_link.h"
#include "displaycfg/display_mode_control.h"
#include "log/log.h"
#include "platform/platform.h"

namespace {

constexpr const char* kDeviceChange = "CVeldspanDlg::OnDeviceChange";
constexpr const char* kPowerBroadcast = "CVeldspanDlg::OnPowerBroadcast";
constexpr std::uint32_t kAttachSettleMs = 2000;
constexpr std::uint32_t kFirstPlugPauseMs = 200;
constexpr std::uint32_t kCloseDevicePauseMs = 200;
constexpr std::uint32_t kCloseImagePauseMs = 10;
// The first four bands of the shadow: the next frame is then sent whole.
constexpr std::size_t kShadowResetBytes = 1920000;

bool isPanel(const VidPid& ids) { return ids.vid == panel::kVendorId && ids.pid == panel::kProductId; }

// The modes in effect go into the saved pair, once: a removal after a suspend
// keeps what the suspend saved.
void parkModes() {
  SessionState& s = session();
  if (s.modeRestorePending) return;
  s.cap_mode_saved = s.cap_mode.load();
  s.disp_mode_saved = s.disp_mode.load();
  s.cap_mode = kCapPanelAway;
  s.disp_mode = 0;
  s.modeRestorePending = 1;
}

}  // namespace

bool CVeldspanDlg::OnDeviceChange(WParam event, const DeviceChangeRecord* record) {
  if (event != kDeviceArrival && event != kDeviceRemoveComplete) return true;
  if (!record || record->deviceType != DeviceChangeRecord::kTypeDeviceInterface ||
      record->name.empty()) {
    return true;
  }
  VidPid ids;
  const bool parsed = ParseVidPid(record->name, ids);
  if (event == kDeviceArrival) {
    LogInfo("%s:Hot Plug ATTACH signal detected : %s, pid(0x%.04x), vid(0x%.04x)\n", kDeviceChange,
            record->name.c_str(), ids.pid, ids.vid);
    if (parsed && isPanel(ids)) onArrival();
  } else {
    LogInfo("%s:Hot Plug REMOVE signal detected : %s, pid(0x%.04x), vid(0x%.04x)\n", kDeviceChange,
            record->name.c_str(), ids.pid, ids.vid);
    if (parsed && isPanel(ids)) onRemoval();
  }
  return true;
}

void CVeldspanDlg::onArrival() {
  SessionState& s = session();
  LogInfo("%s:usb hot plug found kelvaro.\n", kDeviceChange);
  platform().clock->sleepMs(kAttachSettleMs);
  // Another arrival while frames flow: the worker must let go of the device
  // and the capture buffer before the panel is opened again.
  if (s.transferState == kTransferRun) transferGate().hold(kTransferPause, 0);
  OV_CloseDevice();
  if (!OV_OpenDevice()) {
    LogError("%s:Cannot open kelvaro.\n", kDeviceChange);
    return;
  }
  SendBootupImage(kStartImage);
  SendBootupImage(kCloseImage);
  LogInfo("%s:open kelvaro success.\n", kDeviceChange);
  if (s.cap_mode == kCapNone) {
    LogInfo("%s:kelvaro first plug into system.\n", kDeviceChange);
    if (s.restoreFailed) {
      ShowWindow(true);
    } else {
      ChangeScreen();
    }
    platform().clock->sleepMs(kFirstPlugPauseMs);
    return;
  }
  LogInfo("%s:kelvaro continue to work.\n", kDeviceChange);
  // Zeroed while the worker is still paused; the mode switch may resume it.
  SEND_START = 1;
  if (s.shadowBuffer) std::memset(s.shadowBuffer.get(), 0, kShadowResetBytes);
  if (s.ov_usb_client) ChangeScreen();
  transferGate().release();
}

void CVeldspanDlg::onRemoval() {
  SessionState& s = session();
  LogInfo("%s:usb hot plug remove kelvaro.\n", kDeviceChange);
  transferGate().hold(kTransferPause, kCloseDevicePauseMs);
  OV_CloseDevice();
  LogWarning("%s:kelvaro has been removed, return to default status.\n", kDeviceChange);
  if (s.mainScreenModeSaved == 1 && s.mainScreenChanged == 1) OV_RestoreMainScreenRes();
  if (s.cap_mode == kCapExtension) OV_DisableMonitor();
  parkModes();
}

bool CVeldspanDlg::OnPowerBroadcast(WParam event) {
  LogInfo("%s:received message(%d).\n", kPowerBroadcast, static_cast<int>(event));
  if (event == kPowerSuspend) {
    if (session().ov_usb_client) suspend();
  } else if (event == kPowerResumeSuspend) {
    LogInfo("%s:kelvaro resume, ignore this state, let usb hotplug handle.\n", kPowerBroadcast);
  }
  return true;
}

// The panel shows its close picture; the primary screen keeps its resolution.
void CVeldspanDlg::suspend() {
  LogInfo("%s:kelvaro enter suspend mode.\n", kPowerBroadcast);
  transferGate().hold(kTransferPause, kCloseDevicePauseMs);
  OV_update(panel::closeImageAddr, panel::kCodeShowImage);
  platform().clock->sleepMs(kCloseImagePauseMs);
  OV_CloseDevice();
  if (session().cap_mode == kCapExtension) OV_DisableMonitor();
  parkModes();
}
