#pragma once

// Starting with the system: the value "Kelvaro Driver" under the machine-wide
// Run key. The settings dialog's handlers of the same names call these.

inline constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* kRunValueName = "Kelvaro Driver";

// enable 1 writes the value, 0 deletes it. Failures are logged, nothing more.
void settingBootableMode(int enable);

// 1 when the value exists, whatever it holds; else 0.
int detectBootableMode();
