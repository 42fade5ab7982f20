#pragma once

// Whether this user may use the panel, asked of libusb-0.1 the way the device
// link uses it: found by vendor and product id, opened, its interface claimed
// and given back. libusb-0.1 opens a device node it may not write read-only,
// so only the claim, which needs write access, tells. On Linux EACCES or
// EPERM means the node is not the user's (no udev rule grants it).

enum class PanelAccess { Granted, Absent, Refused, Failed };

// The verdict of one look at the bus: whether a panel was found, and errno of
// what it refused last (its opening or the claim of its interface; 0 when
// neither was refused).
PanelAccess panelAccessFrom(bool found, int error);

// `error` is errno of the last refusal, 0 when none.
PanelAccess CheckPanelAccess(int& error);
