#include "app/veldspan_app.h"

#include <memory>

#include "app/veldspan_dlg.h"
#include "device/buffers.h"

bool CVeldspanApp::InitInstance() {
  auto dialog = std::make_unique<CVeldspanDlg>();
  m_pMainWnd = dialog.get();
  dialog->DoModal();
  // Harmless when the exit sequence has freed them already.
  OV_FreeBuffers();
  m_pMainWnd = nullptr;
  return false;
}
