/*
 * Covers the window system's construction and destruction, timers, the hotkey, device-interface
 * notifications, the cursor position and the pointer-location ring. Each is a thin pass-through to
 * the matching user32 call, with the port's handle cast to HWND. The constructor registers the
 * shell's TaskbarCreated message and loads the common-control classes. Device notifications
 * registered here are kept in notifications_ and unregistered by the destructor.
 */
#include "platform/win32/win32_window_system.h"

#include <windows.h>
// The platform headers below need windows.h first.
#include <commctrl.h>
#include <dbt.h>

namespace {

HWND hwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }

}  // namespace

Win32WindowSystem::Win32WindowSystem(HINSTANCE module)
    : module_(module), taskbarCreated_(RegisterWindowMessageW(L"TaskbarCreated")) {
  // Trackbars come from the common controls.
  const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&classes);
}

Win32WindowSystem::~Win32WindowSystem() {
  for (HDEVNOTIFY n : notifications_) UnregisterDeviceNotification(n);
}

TimerId Win32WindowSystem::setTimer(WindowHandle window, TimerId id, std::uint32_t periodMs) {
  // A null window would make SetTimer create a thread timer with an id of its own, and id 0 means
  // none to the port, so both are refused with 0.
  if (!hwnd(window) || id == 0) return 0;
  return SetTimer(hwnd(window), id, periodMs, nullptr);
}

bool Win32WindowSystem::killTimer(WindowHandle window, TimerId id) {
  return KillTimer(hwnd(window), id) != FALSE;
}

bool Win32WindowSystem::registerHotKey(WindowHandle window, int id, std::uint32_t modifiers,
                                       std::uint32_t virtualKey) {
  return RegisterHotKey(hwnd(window), id, modifiers, virtualKey) != FALSE;
}

bool Win32WindowSystem::unregisterHotKey(WindowHandle window, int id) {
  return UnregisterHotKey(hwnd(window), id) != FALSE;
}

DeviceNotifyHandle Win32WindowSystem::registerDeviceNotification(WindowHandle window,
                                                                 const InterfaceClass& interfaceClass) {
  DEV_BROADCAST_DEVICEINTERFACE_W filter{};
  // The record must match the layout the platform's call reads, padding included.
  static_assert(sizeof(filter) == 32, "the filter record the platform expects");
  filter.dbcc_size = sizeof(filter);
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  static_assert(sizeof(GUID) == sizeof(InterfaceClass));
  // The first three GUID fields are set here with Data4 zeroed, since an array cannot be
  // brace-initialised from another array; the copy below fills Data4.
  filter.dbcc_classguid = GUID{interfaceClass.data1, interfaceClass.data2, interfaceClass.data3, {}};
  std::copy(std::begin(interfaceClass.data4), std::end(interfaceClass.data4), filter.dbcc_classguid.Data4);
  HDEVNOTIFY n = RegisterDeviceNotificationW(hwnd(window), &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
  // Only successful registrations are kept for the destructor to unregister; failure returns 0.
  if (n) notifications_.push_back(n);
  return reinterpret_cast<DeviceNotifyHandle>(n);
}

void Win32WindowSystem::cursorPosition(int& x, int& y) {
  POINT p{};
  GetCursorPos(&p);
  x = p.x;
  y = p.y;
}

bool Win32WindowSystem::getMouseSonar(bool& on) {
  BOOL value = FALSE;
  // When the system refuses the query, `on` keeps its old value and false is returned.
  if (!SystemParametersInfoW(SPI_GETMOUSESONAR, 0, &value, 0)) return false;
  on = value != FALSE;
  return true;
}

bool Win32WindowSystem::setMouseSonar(bool on) {
  // SPI_SETMOUSESONAR takes the flag in the pointer argument itself, not through a pointer to a
  // BOOL. The flags write it to the profile and broadcast the change.
  return SystemParametersInfoW(SPI_SETMOUSESONAR, 0, reinterpret_cast<PVOID>(static_cast<UINT_PTR>(on)),
                               SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) != FALSE;
}
