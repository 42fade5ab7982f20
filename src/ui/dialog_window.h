#pragma once

// A dialog of the host program: made from its template by the window system,
// it receives its messages through one procedure that routes them to the
// handlers below (its message map). Derived dialogs override the handlers they
// need; the defaults do what the platform's own dialog does.

#include <string>

#include "common/handles.h"
#include "platform/dialog_control.h"
#include "platform/dialog_template.h"
#include "platform/window_system.h"

class DialogWindow : public WindowProcedure {
 public:
  explicit DialogWindow(const DialogTemplate& dialog) : template_(dialog) {}

  // Runs the dialog until EndDialog; returns EndDialog's result.
  int DoModal(WindowHandle owner = 0);
  // Makes the dialog's window without a loop of its own; false on failure.
  bool Create(WindowHandle owner);
  WindowHandle window() const { return m_hWnd; }

  LParam windowProc(WindowHandle window, MessageId message, WParam wParam, LParam lParam) override;

  // Handlers, one per message; each returns what the message asks of it.
  virtual bool OnInitDialog() { return true; }
  virtual void OnOK() { EndDialog(kIdOk); }
  virtual void OnCancel() { EndDialog(kIdCancel); }
  // False when the command is not this dialog's.
  virtual bool OnCommand(int) { return false; }
  // The text of an edit changed.
  virtual void OnEditChange(int) {}
  // A control is about to be drawn; returns the notification's result.
  virtual LParam OnCustomDraw(int) { return 0; }
  virtual void OnTimer(TimerId) {}
  virtual LParam OnHotKey(int) { return 0; }
  virtual void OnMouseMove() {}
  virtual bool OnDeviceChange(WParam, const DeviceChangeRecord*) { return true; }
  virtual bool OnPowerBroadcast(WParam) { return true; }
  virtual void OnEndSession(bool) {}
  // False leaves the painting to the platform.
  virtual bool OnPaint() { return false; }
  // The icon shown while the minimised window is dragged; 0 for the platform's.
  virtual LParam OnQueryDragIcon() { return 0; }
  // A command from another process; false when it is not this window's.
  virtual bool OnRemoteCommand(RemoteCommand&) { return false; }
  // The program's own messages (from kMsgUser on).
  virtual LParam OnUserMessage(MessageId, WParam, LParam) { return 0; }

 protected:
  void EndDialog(int result);
  DialogControl* GetDlgItem(int id);
  void ShowWindow(bool show);
  void SetWindowText(const std::string& caption);
  // Repaints the whole window at once.
  void RedrawWindow();
  // Top of the z-order, neither moved, sized nor activated.
  void BringToTopWithoutActivation();
  // Gives the window its template's caption and every named label, button and
  // box its template's text, enabling each.
  void SetTemplateTexts();

  WindowHandle m_hWnd = 0;

 private:
  const DialogTemplate& template_;
};
