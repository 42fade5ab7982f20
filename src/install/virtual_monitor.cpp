#include "install/driver_installer.h"
#include "log/log.h"
#include "platform/platform.h"

int DetectVirtualMonitor() {
  DisplaySettings& displays = *platform().displays;
  int found = 0;
  DisplayDevice adapter;
  for (std::uint32_t i = 0; displays.enumDevice(i, adapter); ++i) {
    LogInfo("%s:%s ** %s ** %s \n", "DetectVirtualMonitor", adapter.deviceString.c_str(),
            adapter.name.c_str(), adapter.deviceId.c_str());
    if (adapter.deviceId == kVirtualDisplayHardwareId) found = 1;
  }
  return found;
}
