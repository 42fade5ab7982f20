#pragma once

// The application object: runs the main window and then ends the program.

class CVeldspanDlg;

class CVeldspanApp {
 public:
  // Runs the main window modally; returns false, which ends the program.
  bool InitInstance();

  CVeldspanDlg* m_pMainWnd = nullptr;
};
