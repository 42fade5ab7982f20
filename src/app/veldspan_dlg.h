#pragma once

// The main window: start-up, the refresh triggers (timers, hotkey, input), the
// panel's hot-plug and the power messages, the tray icon and its menu, the six
// mode commands and the ordered exit.

#include <string>
#include <string_view>

#include "common/result_codes.h"
#include "ui/dialog_window.h"
#include "platform/tray_menu.h"
#include "settings/advanced_setting_dlg.h"

inline constexpr TimerId TIMER_MOUSE = 112;
inline constexpr TimerId TIMER_CLEAR_BLUR = 128;
inline constexpr int HOTKEY_CLEAR_BLUR = 144;
// The tray icon's callback message.
inline constexpr MessageId WM_TRAY_NOTIFY = kMsgUser + 1;

class CVeldspanDlg : public DialogWindow {
 public:
  CVeldspanDlg();
  ~CVeldspanDlg() override;
  CVeldspanDlg(const CVeldspanDlg&) = delete;
  CVeldspanDlg& operator=(const CVeldspanDlg&) = delete;

  bool OnInitDialog() override;
  // Into the tray (ToTray).
  void OnOK() override;
  // Into the tray; without one, the user is asked whether to quit.
  void OnCancel() override;
  bool OnCommand(int id) override;
  void OnTimer(TimerId id) override;
  LParam OnHotKey(int id) override;
  void OnMouseMove() override;
  bool OnDeviceChange(WParam event, const DeviceChangeRecord* record) override;
  bool OnPowerBroadcast(WParam event) override;
  void OnEndSession(bool ending) override;
  bool OnPaint() override;
  LParam OnQueryDragIcon() override;
  LParam OnUserMessage(MessageId message, WParam wParam, LParam lParam) override;
  // The tray menu's commands and the clear-ghost hotkey sent by another
  // process (kelvaro --mode ...), answered with what came of them.
  bool OnRemoteCommand(RemoteCommand& command) override;

  virtual void OnMenuExit();
  virtual void OnUserRes1();
  virtual void OnUserRes2();
  virtual void OnUserRes3();
  virtual void OnUserRes4();
  virtual void OnUserRes5();
  virtual void OnMenuSettings();
  virtual void OnUserRes7();
  virtual void OnMenuMirrorConfig();
  // 1 when the icon is not ours, else 0.
  virtual LParam OnNotifyIcon(WParam iconId, LParam mouseMessage);
  virtual void ChangeScreen();

  // Adds the tray icon and hides the window; without a tray host it
  // minimises the window instead.
  void ToTray();
  void DeleteTray();

  // Set by user input, by start-up with a panel open and by a re-attach;
  // the mouse timer turns it into activity.
  int SEND_START = 0;

 private:
  void resetSession();
  void fillWindow();
  void startWorker();
  void onArrival();
  void onRemoval();
  void suspend();
  void showTrayMenu();
  PopupMenu trayMenu() const;
  void runRemoteCommand(RemoteCommand& command);
  // What came of a command sent by another process: empty when it was done.
  std::string remoteClearGhost();
  std::string remoteMode(std::string_view name);
  TrayIcon trayIcon() const;

  // One settings window for the whole run.
  OVAdvancedSettingDlg settingDlg_;
  int icon_ = 0;
  ThreadHandle worker_ = 0;
  TimerId mouseTimer_ = 0;
  TimerId clearBlurTimer_ = 0;
  // The result of the last mode command's switch.
  ResultCode modeResult_ = 0;
  // Start-up has run to its end: commands of other processes are taken.
  bool started_ = false;
  // A command of another process is being carried out (its box may wait).
  bool remoteBusy_ = false;
};
