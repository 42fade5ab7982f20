#include "platform/wayland/shortcuts_portal.h"

#include <systemd/sd-bus.h>

#include <cstdint>

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kGlobalShortcuts = "org.freedesktop.portal.GlobalShortcuts";

}  // namespace

bool GlobalShortcutsOffered() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return false;
  std::uint32_t version = 0;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_get_property_trivial(bus, kPortal, kPortalPath, kGlobalShortcuts, "version", &error, 'u', &version);
  sd_bus_error_free(&error);
  sd_bus_flush_close_unref(bus);
  return version > 0;
}

std::string HotKeyNote(bool shortcutsOffered) {
  const std::string why = shortcutsOffered
                              ? "this version does not bind it through the desktop portal's global shortcuts"
                              : "the desktop portal offers no global shortcuts";
  return "the clear-ghost hotkey Alt+C is off (" + why +
         "): bind a key to `kelvaro --clear-ghost` in the compositor instead";
}
