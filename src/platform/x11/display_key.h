#pragma once

#include <string>

// The X display named `displayName` (nullptr: DISPLAY) as part of a file
// name: "host:display.screen", the same for every way of writing one display
// (":0", ":0.0", "unix:0"); characters a file name should not hold become "_".
std::string displayKey(const char* displayName = nullptr);
