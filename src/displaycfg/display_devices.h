#pragma once

#include "platform/displays.h"

#include <string_view>

// The description string of the panel's virtual display.
inline constexpr const char* kMirrorDeviceString = "USB Graphics Adapter";

// True for the panel's virtual display: its description matches exactly.
inline bool IsMirrorDisplay(const DisplayDevice& d) {
  return std::string_view(d.deviceString) == kMirrorDeviceString;
}

// The first device flagged primary, counting from index 0; false when the
// enumeration ends first.
bool FindPrimaryDisplay(DisplayDevice& out);

// The first device whose description equals kMirrorDeviceString exactly.
bool FindMirrorDisplay(DisplayDevice& out);
