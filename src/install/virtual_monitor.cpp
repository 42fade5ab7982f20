/*
 * Logs every display device the platform enumerates and returns 1 when any of them has the virtual
 * display's hardware id, else 0; a match does not stop the loop.
 */
#include <string_view>

#include "install/driver_installer.h"
#include "log/log.h"
#include "platform/platform.h"

int DetectVirtualMonitor() {
  DisplaySettings& displays = *platform().displays;
  int found = 0;
  DisplayDevice adapter;
  for (std::uint32_t i = 0; displays.enumDevice(i, adapter); ++i) {
    LogInfo("%s:%s ** %s ** %s \n", "DetectVirtualMonitor", adapter.deviceString, adapter.name,
            adapter.deviceId);
    if (std::string_view(adapter.deviceId) == kVirtualDisplayHardwareId) found = 1;
  }
  return found;
}
