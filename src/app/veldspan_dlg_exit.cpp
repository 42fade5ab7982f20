// The ordered exit: stop the worker, leave the panel with its close picture,
// undo every registration, give the desktop back, end the modal loop.

#include "app/input_hooks.h"
#include "app/veldspan_dlg.h"
#include "common/session_state.h"
#include "common/transfer_gate.h"
#include "device/buffers.h"
#include "device/device_link.h"
#include "displaycfg/display_mode_control.h"
#include "log/log.h"
#include "platform/platform.h"
#include "settings/mouse_sonar.h"

namespace {
constexpr std::uint32_t kStopSettleMs = 500;
constexpr std::uint32_t kBeforeCloseMs = 2000;
}  // namespace

void CVeldspanDlg::OnEndSession(bool) {
  LogInfo("%s: system shutdown now.\n", "CVeldspanDlg::OnEndSession");
  OnMenuExit();
}

void CVeldspanDlg::OnMenuExit() {
  WindowSystem& windows = *platform().windows;
  transferGate().hold(kTransferStop, kStopSettleMs);
  OV_update(panel::closeImageAddr, panel::kCodeShowImage);
  if (OV_update(panel::normalAddr, panel::kCodeEndDriving) != kOk) {
    LogInfo("%s:stop monitor voltage controller failed.\n", "OV_endeink");
  }
  LogInfo("Stop Hooking ...\n");
  StopHook();
  LogInfo("Killing mouse timer ...\n");
  windows.killTimer(m_hWnd, mouseTimer_);
  LogInfo("Killing clear blur timer ...\n");
  windows.killTimer(m_hWnd, clearBlurTimer_);
  LogInfo("Unregister hotkey ...\n");
  windows.unregisterHotKey(m_hWnd, HOTKEY_CLEAR_BLUR);
  restoreMouseSonar();
  platform().clock->sleepMs(kBeforeCloseMs);
  LogInfo("Close usb ...\n");
  OV_CloseDevice();
  LogInfo("Free usb buffer ...\n");
  OV_FreeBuffers();
  LogInfo("Restore main screen resolution ...\n");
  OV_DisableMonitor();
  // Only a size the program gave the primary is taken back.
  if (session().mainScreenModeSaved == 1 && session().mainScreenChanged == 1) OV_RestoreMainScreenRes();
  LogInfo("Close event(never use this there after) ...\n");
  LogInfo("Delete tray ICON ...\n");
  DeleteTray();
  LogInfo("------------------ Application exit now! ------------------\n");
  LogInfo("\n\n\n");
  // The dialog's own cancel, not OnCancel, which only hides the window.
  EndDialog(kIdCancel);
}
