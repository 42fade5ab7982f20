#pragma once

#include <string_view>

struct VidPid {
  int vid = 0;
  int pid = 0;
};

// Reads the vendor and product ids from a device-interface name such as
// "\\?\USB#VID_0312&PID_000A#5&1a2b3c&0&1#{...}": the hexadecimal digits five
// characters after the first "#" and after the "&" that follows. False when
// the name lacks either.
bool ParseVidPid(std::string_view name, VidPid& out);
