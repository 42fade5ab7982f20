// post_menu_command CAPTION ID: posts the menu command ID to the top-level
// window with this caption, as choosing it in the tray menu does. Exits 0
// when posted, 1 when there is no such window, 2 on bad arguments.

#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  wchar_t* end = nullptr;
  const unsigned long id = std::wcstoul(argv[2], &end, 10);
  if (*end != L'\0' || id == 0 || id > 0xFFFF) return 2;
  const HWND window = FindWindowW(nullptr, argv[1]);
  if (!window) return 1;
  return PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0) ? 0 : 1;
}
