/*
 * Routes the window system's messages to the dialog's virtual handlers and wraps the window calls
 * the dialogs make on their own handle. The handle is learned only from the init-dialog message,
 * so every helper below acts on handle 0 until that message has arrived.
 */
#include "ui/dialog_window.h"

#include "platform/platform.h"

int DialogWindow::DoModal(WindowHandle owner) {
  return platform().windows->runModal(template_, owner, *this);
}

bool DialogWindow::Create(WindowHandle owner) {
  return platform().windows->createModeless(template_, owner, *this) != 0;
}

LParam DialogWindow::windowProc(WindowHandle window, MessageId message, WParam wParam,
                                LParam lParam) {
  switch (message) {
    case kMsgInitDialog:
      // Stored before OnInitDialog runs, so handlers that call GetDlgItem or SetWindowText already
      // address this window.
      m_hWnd = window;
      return OnInitDialog();
    case kMsgCommand:
      // The notify code is checked first, so an edit whose id equals kIdOk or kIdCancel reports a
      // text change instead of closing the dialog.
      if (notifyCode(wParam) == kEnChange) {
        OnEditChange(commandId(wParam));
      } else if (commandId(wParam) == kIdOk) {
        OnOK();
      } else if (commandId(wParam) == kIdCancel) {
        OnCancel();
      } else {
        OnCommand(commandId(wParam));
      }
      return 0;
    case kMsgNotify:
      // Only custom-draw is handled; wParam carries the control's id, and any other notification
      // answers 0.
      return lParam == kNmCustomDraw ? OnCustomDraw(static_cast<int>(wParam)) : 0;
    case kMsgTimer:
      OnTimer(wParam);
      return 0;
    case kMsgHotKey:
      return OnHotKey(static_cast<int>(wParam));
    case kMsgMouseMove:
      OnMouseMove();
      return 0;
    case kMsgDeviceChange:
      return OnDeviceChange(wParam, reinterpret_cast<const DeviceChangeRecord*>(lParam));
    case kMsgPowerBroadcast:
      return OnPowerBroadcast(wParam);
    case kMsgPaint:
      return OnPaint();
    case kMsgQueryDragIcon:
      return OnQueryDragIcon();
    case kMsgRemoteCommand:
      // lParam is read as a pointer to the RemoteCommand, which the handler may change.
      return OnRemoteCommand(*reinterpret_cast<RemoteCommand*>(lParam));
    case kMsgEndSession:
      OnEndSession(wParam != 0);
      return 0;
    default:
      // Unlisted messages below kMsgUser are answered with 0 and reach no handler.
      return message >= kMsgUser ? OnUserMessage(message, wParam, lParam) : 0;
  }
}

void DialogWindow::EndDialog(int result) { platform().windows->endDialog(m_hWnd, result); }

DialogControl* DialogWindow::GetDlgItem(int id) { return platform().windows->control(m_hWnd, id); }

void DialogWindow::ShowWindow(bool show) { platform().windows->showWindow(m_hWnd, show); }

void DialogWindow::SetWindowText(const std::string& caption) {
  platform().windows->setCaption(m_hWnd, caption);
}

void DialogWindow::RedrawWindow() { platform().windows->redrawWindow(m_hWnd); }

void DialogWindow::BringToTopWithoutActivation() {
  platform().windows->bringToTopWithoutActivation(m_hWnd);
}

void DialogWindow::SetTemplateTexts() {
  SetWindowText(template_.caption);
  for (const ControlTemplate& t : template_.controls) {
    // A control counts as named only when it has a real id and non-empty template text.
    const bool named = t.id != kIdStatic && !t.text.empty();
    // Edits and sliders are skipped, so their current contents are not replaced by template text.
    if (!named || t.kind == ControlKind::Edit || t.kind == ControlKind::Slider) continue;
    if (DialogControl* c = GetDlgItem(t.id)) {
      c->setText(t.text);
      c->setEnabled(true);
    }
  }
}
