// The main window's construction and start-up.

#include <cstdio>

#include "app/bootup_image.h"
#include "app/input_hooks.h"
#include "app/transfer_worker.h"
#include "app/veldspan_dialog_template.h"
#include "app/veldspan_dlg.h"
#include "app/veldspan_resources.h"
#include "common/app_directory.h"
#include "common/session_state.h"
#include "device/buffers.h"
#include "device/device_link.h"
#include "displaycfg/display_mode_control.h"
#include "install/install_dlg.h"
#include "install/install_marker.h"
#include "install/installation.h"
#include "log/log.h"
#include "platform/platform.h"
#include "settings/parameter_file.h"

namespace {

constexpr const char* kName = "CVeldspanDlg::OnInitDialog";
constexpr std::uint32_t kMouseTimerMs = 100;
constexpr std::uint32_t kBootupImagePauseMs = 1000;
// The virtual-key code of the C key; with kModAlt it forms the Alt+C clear-blur hotkey.
constexpr std::uint32_t kHotKeyC = 0x43;
constexpr std::uint32_t kOrigModeBitsPerPel = 32;
// The USB device interface class.
constexpr InterfaceClass kUsbDeviceInterface{
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

struct ButtonText {
  int id;
  const char* text;
};
// The captions fillWindow writes back onto the four extension buttons; they match the texts of the
// dialog template.
constexpr ButtonText kExtensionButtons[] = {
    {IDC_EXTEND_800X600, "扩展   800*600"},
    {IDC_EXTEND_600X800, "扩展   600*800"},
    {IDC_EXTEND_1600X1200, "扩展 1600*1200"},
    {IDC_EXTEND_1200X1600, "扩展 1200*1600"},
};

}  // namespace

// Clears the command and status blocks and the client pointer before any start-up step, so every
// check of ov_usb_client sees null until something sets it.
CVeldspanDlg::CVeldspanDlg() : DialogWindow(VeldspanDialogTemplate()), icon_(IDR_MAINFRAME) {
  SessionState& s = session();
  s.dataCbw = {};
  s.statusCbw = {};
  s.cswBuffer = {};
  s.ov_usb_client = nullptr;
}

// Frees the buffers as well when start-up ended early at the install check, before OnMenuExit
// could run.
CVeldspanDlg::~CVeldspanDlg() { OV_FreeBuffers(); }

bool CVeldspanDlg::OnInitDialog() {
  DialogWindow::OnInitDialog();
  platform().windows->setWindowIcon(m_hWnd, icon_);
  // Runs before anything reads the session; it zeroes mainScreenModeSaved, so the block below
  // records the primary's size.
  resetSession();
  const ScreenSize primary = platform().displays->primarySize();

  SessionState& s = session();
  s.messageBoxTimeout = platform().ui->bindTimedMessageBox("user32.dll", "MessageBoxTimeoutW");
  DetectWindowsVersion();
  LogOpen();
  for (std::size_t i = 0; i < kDefaultGrayThresholds.size(); ++i) {
    s.grayThresholds[i] = kDefaultGrayThresholds[i];
  }
  fillWindow();
  // Records the primary's size as found at start, at 32 bits per pixel, for
  // OV_RestoreMainScreenRes to take back later; fields marks which members are filled.
  if (s.mainScreenModeSaved == 0) {
    s.mainScreenOrigMode = {};
    s.mainScreenOrigMode.fields = DisplayMode::kBitsPerPel | DisplayMode::kPelsWidth |
                                  DisplayMode::kPelsHeight;
    s.mainScreenOrigMode.bitsPerPel = kOrigModeBitsPerPel;
    s.mainScreenOrigMode.pelsWidth = static_cast<std::uint32_t>(primary.width);
    s.mainScreenOrigMode.pelsHeight = static_cast<std::uint32_t>(primary.height);
    s.mainScreenModeSaved = 1;
  }

  // Without the marker the install dialog runs; start-up goes on only if the marker now exists and
  // no restart is needed, otherwise the dialog ends with cancel.
  if (!InstallMarkerPresent()) {
    OVInstallDlg install;
    install.DoModal(m_hWnd);
    const bool installed = InstallMarkerPresent();
    if (!installed) {
      platform().ui->messageBox(m_hWnd, "安装Kelvaro 驱动失败!", "警告", MessageBoxKind::Ok);
    }
    // A driver takes effect at the next start; a panel that opened is ready now.
    if (!installed || InstallNeedsRestart()) {
      EndDialog(kIdCancel);
      return true;
    }
  }

  // These failures are only logged: start-up goes on, so the window, tray, hooks and device
  // notifications exist and a later arrival can open the panel.
  if (OV_AllocBuffers() != kOk) {
    LogError("%s:allocate buffer failed, please try it later.\n", kName);
  }
  if (!OV_OpenDevice()) LogError("%s:Cannot open kelvaro.\n", kName);
  if (SendBootupImage(kStartImage) != kOk) {
    LogError("%s:Cannot send bootup image(StartImg) to kelvaro.\n", kName);
  }
  platform().clock->sleepMs(kBootupImagePauseMs);
  if (SendBootupImage(kCloseImage) != kOk) {
    LogError("%s:Cannot send bootup image(CloseImg) to kelvaro.\n", kName);
  }

  s.hookWindow = m_hWnd;
  installhook();
  WindowSystem& windows = *platform().windows;
  mouseTimer_ = windows.setTimer(m_hWnd, TIMER_MOUSE, kMouseTimerMs);
  // interval_time is in seconds: the default 15 from resetSession gives a 15000 ms timer; a
  // restored interval sets intervalChanged, and the timer's next tick re-arms itself with it.
  clearBlurTimer_ = windows.setTimer(m_hWnd, TIMER_CLEAR_BLUR, s.interval_time * 1000u);
  windows.registerHotKey(m_hWnd, HOTKEY_CLEAR_BLUR, kModAlt, kHotKeyC);
  startWorker();
  // Registers for USB device interface notifications; these reach OnDeviceChange as arrival and
  // removal records.
  windows.registerDeviceNotification(m_hWnd, kUsbDeviceInterface);

  if (OV_restoreParameters() == kOk) {
    LogError("%s:restoreParameters success.\n", kName);
    s.intervalChanged = 1;
    // ChangeScreen needs an open client; without one the restored pair waits for onArrival, whose
    // first-plug branch calls ChangeScreen unless restoreFailed is set.
    if (s.ov_usb_client) ChangeScreen();
    s.restoreFailed = 0;
  } else {
    s.restoreFailed = 1;
    LogError("%s:restoreParameters failure.\n", kName);
  }
  if (s.ov_usb_client) {
    LogInfo("%s:set SEND_START flag, start to transform image.\n", kName);
    // The mouse timer turns this flag into ReportActivity on its next tick, at most 100 ms later.
    SEND_START = 1;
  }
  ToTray();
  // Set last, so remote commands are refused during every step above, the install dialog included.
  started_ = true;
  return false;
}

void CVeldspanDlg::resetSession() {
  SessionState& s = session();
  s.grayMode = kGrayA5;
  s.cap_mode = kCapNone;
  s.disp_mode = 0;
  s.mainScreenModeSaved = 0;
  s.extScreenEnabled = 0;
  s.mainScreenForceMode = kForceNormal;
  s.mainScreenForceApplied = 0;
  s.curScreenHeight = 600;
  s.curScreenWidth = 800;
  s.m_ScreenHeightT = 0;
  s.m_ScreenWidthT = 0;
  // Before the worker exists, so that its first pass waits for a mode.
  s.transferState = kTransferNotStarted;
  s.interval_time = 15;
  s.intervalChanged = 0;
}

void CVeldspanDlg::fillWindow() {
  auto set = [this](int id, const char* text, bool enabled) {
    if (DialogControl* c = GetDlgItem(id)) {
      c->setText(text);
      c->setEnabled(enabled);
    }
  };
  set(IDC_WELCOME, "欢迎使用Kelvaro，请选择分辨率：", true);
  set(IDC_MIRROR_800X600, "镜像   800*600", true);
  set(IDC_MIRROR_1600X1200, "镜像 1600*1200", true);
  // set enabled both mirror buttons first; these calls then enable each one only when the primary
  // display accepts that size.
  if (DialogControl* c = GetDlgItem(IDC_MIRROR_800X600)) {
    c->setEnabled(OV_CheckMainScreenRes(800, 600) == kOk);
  }
  if (DialogControl* c = GetDlgItem(IDC_MIRROR_1600X1200)) {
    c->setEnabled(OV_CheckMainScreenRes(1600, 1200) == kOk);
  }
  for (const ButtonText& b : kExtensionButtons) set(b.id, b.text, true);
}

void CVeldspanDlg::startWorker() {
  const WindowHandle owner = m_hWnd;
  // The lambda captures the window handle, not this, so the worker is given only the window.
  worker_ = platform().threads->start([owner] { GetPict(owner); });
}
