// KelvaroDriver.exe: the host program over the win32 backend. The
// application object runs the main window; when it returns, the program ends.

#include <windows.h>

#include "app/veldspan_app.h"
#include "platform/win32/win32_platform.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  Win32Platform platform;
  CVeldspanApp app;
  app.InitInstance();
  return 0;
}
