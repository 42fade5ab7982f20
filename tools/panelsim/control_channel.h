#pragma once

// The test's hand on the emulated panel behind usbredir: one command a line on
// a local socket, answered "ok" or "error: WHY". Commands: "fail [RULES]"
// (PANELSIM_FAIL's syntax; none clears them), "status BYTE", "unplug",
// "plug", "unplug-at-out N" (pulled out while the Nth bulk OUT transfer from
// now is in flight), "timing real|instant" and "flush" (the transcript and
// picture held back).

#include <string>

#include "usbredir_device.h"

namespace panelsim {

// Carries out one command line on `device` (none while no host is connected)
// and returns the answer line, without its newline.
std::string runControlCommand(const std::string& line, UsbRedirDevice* device);

}  // namespace panelsim
