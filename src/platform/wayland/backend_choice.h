#pragma once

#include <string>

// Which desktop backend a start of kelvaro uses: the Wayland one in a
// Wayland session (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE "wayland"), the
// X11 one elsewhere and where `forceX11` (--x11) asks for XWayland.
enum class Backend { X11, Wayland };

Backend chooseBackend(bool forceX11, const char* waylandDisplay, const char* sessionType);
// From this process's environment.
Backend chooseBackend(bool forceX11);

// The Wayland display named by WAYLAND_DISPLAY (its socket's name, as
// "wayland-1") as part of a file name.
std::string waylandDisplayKey();
