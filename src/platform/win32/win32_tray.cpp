// The notification-area icon and its popup menu.

#include <windows.h>
// The platform headers below need windows.h first.
#include <shellapi.h>

#include <algorithm>

#include "platform/win32/utf16.h"
#include "platform/win32/win32_window_system.h"

namespace {

bool sameIcon(const TrayIcon& a, const TrayIcon& b) { return a.owner == b.owner && a.id == b.id; }

}  // namespace

// The record at the platform's full size; the flags are the platform's own.
static_assert(TrayIcon::kFlagMessage == NIF_MESSAGE && TrayIcon::kFlagIcon == NIF_ICON &&
              TrayIcon::kFlagTip == NIF_TIP);
static_assert(TrayIcon::kMaxTip == sizeof(NOTIFYICONDATAW::szTip) / sizeof(wchar_t));

bool Win32WindowSystem::notifyIcon(DWORD action, const TrayIcon& icon) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = reinterpret_cast<HWND>(icon.owner);
  data.uID = icon.id;
  data.uFlags = icon.flags;
  data.uCallbackMessage = icon.callbackMessage;
  if (icon.flags & TrayIcon::kFlagIcon) data.hIcon = loadIcon(icon.iconResource, GetSystemMetrics(SM_CXSMICON));
  const std::wstring tip = toUtf16(icon.tip).substr(0, TrayIcon::kMaxTip - 1);
  std::copy(tip.begin(), tip.end(), data.szTip);
  return Shell_NotifyIconW(action, &data) != FALSE;
}

// Kept also when the shell is not there yet: it announces itself when it starts.
bool Win32WindowSystem::addTrayIcon(const TrayIcon& icon) {
  std::erase_if(trayIcons_, [&](const TrayIcon& t) { return sameIcon(t, icon); });
  trayIcons_.push_back(icon);
  return notifyIcon(NIM_ADD, icon);
}

bool Win32WindowSystem::deleteTrayIcon(const TrayIcon& icon) {
  std::erase_if(trayIcons_, [&](const TrayIcon& t) { return sameIcon(t, icon); });
  return notifyIcon(NIM_DELETE, icon);
}

void Win32WindowSystem::addTrayIconsAgain() {
  for (const TrayIcon& icon : trayIcons_) notifyIcon(NIM_ADD, icon);
}

void Win32WindowSystem::trackPopupMenu(const PopupMenu& menu, int x, int y, WindowHandle owner) {
  HMENU popup = CreatePopupMenu();
  if (!popup) return;
  for (const MenuItem& item : menu) {
    AppendMenuW(popup, MF_STRING | (item.checked ? MF_CHECKED : MF_UNCHECKED) | (item.enabled ? 0 : MF_GRAYED),
                static_cast<UINT_PTR>(item.command), toUtf16(item.text).c_str());
  }
  HWND window = reinterpret_cast<HWND>(owner);
  TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_LEFTBUTTON, x, y, 0, window, nullptr);
  // Lets the menu close properly when the user clicks elsewhere.
  PostMessageW(window, WM_NULL, 0, 0);
  DestroyMenu(popup);
}
