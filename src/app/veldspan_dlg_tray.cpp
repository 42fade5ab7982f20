// The tray icon, its popup menu, and the commands that reach the main window
// from the menu, its buttons and its keys.

#include "app/tray_menu_rules.h"
#include "app/veldspan_dlg.h"
#include "app/veldspan_resources.h"
#include "common/session_state.h"
#include "displaycfg/display_mode_control.h"
#include "platform/platform.h"
#include "settings/main_screen_mirror_configure.h"

namespace {

constexpr std::uint32_t kShowWindowPauseMs = 200;
constexpr const char* kQuitQuestion = "确定退出Kelvaro吗?";

// One route: the command id, whether the window goes into the tray first, and the member handler
// it calls.
struct CommandRoute {
  int id;
  bool hideFirst;  // the window's own buttons put it back into the tray
  void (CVeldspanDlg::*handler)();
};
// Window buttons and menu items reach the same handlers; IDC_EXTEND_600X800 puts the window into
// the tray and then calls OnUserRes2, while ID_MENU_EXTEND_600X800 only calls it.
constexpr CommandRoute kRoutes[] = {
    {IDC_MIRROR_800X600, true, &CVeldspanDlg::OnUserRes3},
    {IDC_MIRROR_1600X1200, true, &CVeldspanDlg::OnUserRes7},
    {IDC_EXTEND_800X600, true, &CVeldspanDlg::OnUserRes1},
    {IDC_EXTEND_600X800, true, &CVeldspanDlg::OnUserRes2},
    {IDC_EXTEND_1600X1200, true, &CVeldspanDlg::OnUserRes4},
    {IDC_EXTEND_1200X1600, true, &CVeldspanDlg::OnUserRes5},
    {ID_MENU_MIRROR_800X600, false, &CVeldspanDlg::OnUserRes3},
    {ID_MENU_MIRROR_1600X1200, false, &CVeldspanDlg::OnUserRes7},
    {ID_MENU_EXTEND_800X600, false, &CVeldspanDlg::OnUserRes1},
    {ID_MENU_EXTEND_600X800, false, &CVeldspanDlg::OnUserRes2},
    {ID_MENU_EXTEND_1600X1200, false, &CVeldspanDlg::OnUserRes4},
    {ID_MENU_EXTEND_1200X1600, false, &CVeldspanDlg::OnUserRes5},
    {ID_MENU_MIRROR_CONFIG, false, &CVeldspanDlg::OnMenuMirrorConfig},
    {ID_MENU_SETTINGS, false, &CVeldspanDlg::OnMenuSettings},
    {ID_MENU_EXIT, false, &CVeldspanDlg::OnMenuExit},
};

}  // namespace

// The first route with a matching id is taken; an id with no route returns false.
bool CVeldspanDlg::OnCommand(int id) {
  for (const CommandRoute& route : kRoutes) {
    if (route.id != id) continue;
    // The window is in the tray before the handler runs, so it is out of sight during the mode
    // switch.
    if (route.hideFirst) ToTray();
    (this->*route.handler)();
    return true;
  }
  return false;
}

void CVeldspanDlg::OnOK() { ToTray(); }

// Without a tray the window is all there is of the program: closing it is
// quitting it, once the user says so.
void CVeldspanDlg::OnCancel() {
  if (platform().windows->trayAvailable()) {
    ToTray();
  } else if (platform().ui->messageBox(m_hWnd, kQuitQuestion, "警告", MessageBoxKind::YesNo) ==
             MessageBoxAnswer::Yes) {
    OnMenuExit();
  }
}

TrayIcon CVeldspanDlg::trayIcon() const {
  // The icon id IDR_MAINFRAME is what OnNotifyIcon checks; the flags mark the message, icon and
  // tip as filled, and clicks arrive as WM_TRAY_NOTIFY.
  return {m_hWnd, static_cast<std::uint32_t>(IDR_MAINFRAME),
          TrayIcon::kFlagMessage | TrayIcon::kFlagIcon | TrayIcon::kFlagTip, WM_TRAY_NOTIFY, icon_,
          "Kelvaro"};
}

void CVeldspanDlg::ToTray() {
  WindowSystem& windows = *platform().windows;
  // Adding an icon that is already there fails harmlessly.
  windows.addTrayIcon(trayIcon());
  // Hidden without a tray, the window could not be found again.
  if (windows.trayAvailable()) {
    ShowWindow(false);
  } else {
    windows.minimiseWindow(m_hWnd);
  }
}

// Builds the same descriptor ToTray adds, so the delete names the same window and icon id.
void CVeldspanDlg::DeleteTray() { platform().windows->deleteTrayIcon(trayIcon()); }

LParam CVeldspanDlg::OnUserMessage(MessageId message, WParam wParam, LParam lParam) {
  if (message == WM_TRAY_NOTIFY) return OnNotifyIcon(wParam, lParam);
  return DialogWindow::OnUserMessage(message, wParam, lParam);
}

LParam CVeldspanDlg::OnNotifyIcon(WParam iconId, LParam mouseMessage) {
  if (iconId != static_cast<WParam>(IDR_MAINFRAME)) return 1;
  if (mouseMessage == kMsgLButtonDblClk) {
    ShowWindow(true);
    platform().clock->sleepMs(kShowWindowPauseMs);
  } else if (mouseMessage == kMsgRButtonUp) {
    showTrayMenu();
  }
  return 0;
}

PopupMenu CVeldspanDlg::trayMenu() const {
  const SessionState& s = session();
  // Built from the current cap and disp modes, the force mode, the reason extension is
  // unavailable, and a check of each primary size; remoteMode uses this same menu to decide which
  // modes are offered.
  return BuildTrayMenu({s.cap_mode, s.disp_mode, s.mainScreenForceMode,
                        platform().displays->extensionUnavailable()},
                       [](int width, int height) { return OV_CheckMainScreenRes(width, height) == kOk; });
}

void CVeldspanDlg::showTrayMenu() {
  WindowSystem& windows = *platform().windows;
  int x = 0;
  int y = 0;
  windows.cursorPosition(x, y);
  const PopupMenu menu = trayMenu();
  // The window is brought to the foreground before the popup is tracked at the cursor position
  // read above.
  windows.setForegroundWindow(m_hWnd);
  windows.trackPopupMenu(menu, x, y, m_hWnd);
}

void CVeldspanDlg::OnMenuSettings() {
  // One settings window serves the whole run; the main window goes back into the tray once Show
  // returns.
  settingDlg_.Show(m_hWnd);
  ToTray();
}

void CVeldspanDlg::OnMenuMirrorConfig() {
  OVMainScreenMirrorConfigure dialog;
  // DoModal blocks until the dialog closes; only then does the main window go back into the tray.
  dialog.DoModal(m_hWnd);
  ToTray();
}
