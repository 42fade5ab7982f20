/*
 * Picks the desktop backend from a flag and two environment values, and turns the Wayland
 * display's name into a key that can be part of a file name.
 */
#include "platform/wayland/backend_choice.h"

#include <cstdlib>
#include <cstring>

Backend chooseBackend(bool forceX11, const char* waylandDisplay, const char* sessionType) {
  if (forceX11) return Backend::X11;
  // An empty WAYLAND_DISPLAY counts as unset; XDG_SESSION_TYPE counts only when it is exactly
  // "wayland".
  const bool wayland = (waylandDisplay && *waylandDisplay) ||
                       (sessionType && std::strcmp(sessionType, "wayland") == 0);
  return wayland ? Backend::Wayland : Backend::X11;
}

Backend chooseBackend(bool forceX11) {
  return chooseBackend(forceX11, std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
}

std::string waylandDisplayKey() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  std::string key = name && *name ? name : "wayland-0";
  // A display named by its socket's path is keyed by its last part.
  if (const auto slash = key.rfind('/'); slash != std::string::npos) key = key.substr(slash + 1);
  // Every character but letters, digits, dot, dash and underscore becomes '_', so "/run/x/wayland
  // 1" keys as "wayland_1".
  for (char& c : key) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    if (!plain) c = '_';
  }
  return key;
}
