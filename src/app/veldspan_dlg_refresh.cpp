// What turns into activity and clear-blur requests for the transfer worker:
// the two timers, the hotkey and user input.

#include "app/veldspan_dlg.h"
#include "common/activity_report.h"
#include "common/session_state.h"
#include "platform/platform.h"

void CVeldspanDlg::OnTimer(TimerId id) {
  SessionState& s = session();
  if (id == TIMER_MOUSE) {
    if (const WindowHandle foreground = platform().windows->foregroundWindow()) {
      if (foreground != s.lastForegroundWindow && (s.clearType & clearBlurByChange)) {
        s.clearBlurRequest = 1;
      }
      s.lastForegroundWindow = foreground;
    }
    if (SEND_START) {
      SEND_START = 0;
      ReportActivity();
    }
  } else if (id == TIMER_CLEAR_BLUR) {
    // A new interval takes effect from this tick of the old one on.
    if (s.intervalChanged) {
      clearBlurTimer_ = platform().windows->setTimer(m_hWnd, TIMER_CLEAR_BLUR, s.interval_time * 1000u);
      s.intervalChanged = 0;
    }
    if (s.clearType & clearBlurByTime) s.clearBlurRequest = 1;
  } else {
    DialogWindow::OnTimer(id);
  }
}

LParam CVeldspanDlg::OnHotKey(int id) {
  SessionState& s = session();
  if (id == HOTKEY_CLEAR_BLUR && (s.clearType & clearBlurByHotKey)) s.clearBlurRequest = 1;
  return 0;
}

void CVeldspanDlg::OnMouseMove() {
  SEND_START = 1;
  DialogWindow::OnMouseMove();
}
