// The main window's face while minimised: its icon, also while dragged.

#include "app/veldspan_dlg.h"
#include "platform/platform.h"

bool CVeldspanDlg::OnPaint() {
  WindowSystem& windows = *platform().windows;
  if (!windows.isMinimised(m_hWnd)) return false;
  windows.paintIconCentred(m_hWnd, icon_);
  return true;
}

LParam CVeldspanDlg::OnQueryDragIcon() {
  return static_cast<LParam>(platform().windows->loadIcon(icon_));
}
