/*
 * Turns an X display name into a key that can be part of a file name, by parsing it with xcb and
 * rebuilding it as host:display.screen.
 */
#include "platform/x11/display_key.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

std::string fileSafe(std::string text) {
  for (char& c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == ':' || c == '-' || c == '_';
    // For example, "my host:0.0" becomes "my_host:0.0".
    if (!plain) c = '_';
  }
  return text;
}

}  // namespace

std::string displayKey(const char* displayName) {
  const char* name = displayName ? displayName : std::getenv("DISPLAY");
  if (!name) name = "";
  char* host = nullptr;
  int display = 0;
  int screen = 0;
  // A name that cannot be parsed is kept as written, with only its characters made file-safe.
  if (!xcb_parse_display(name, &host, &display, &screen)) return fileSafe(name);
  // "unix" names the local socket, as an empty host does.
  std::string key = host && std::string(host) != "unix" ? host : "";
  std::free(host);
  return fileSafe(key + ":" + std::to_string(display) + "." + std::to_string(screen));
}
