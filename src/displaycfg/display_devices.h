#pragma once

#include "platform/displays.h"

// The description string of the panel's virtual display.
inline constexpr const char* kMirrorDeviceString = "USB Graphics Adapter";

// The first device flagged primary, counting from index 0; false when the
// enumeration ends first.
bool FindPrimaryDisplay(DisplayDevice& out);

// The first device whose description equals kMirrorDeviceString exactly.
bool FindMirrorDisplay(DisplayDevice& out);
