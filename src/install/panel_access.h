#pragma once

// Whether this user may open the panel, asked of libusb-0.1 the way the device
// link opens it: found by vendor and product id, then opened and closed again.
// On Linux an open refused with EACCES or EPERM means the device node is not
// the user's (no udev rule grants it).

enum class PanelAccess { Granted, Absent, Refused, Failed };

// The verdict of one look at the bus: whether a panel was found, whether one
// opened, and errno of the last refused open.
PanelAccess panelAccessFrom(bool found, bool opened, int openError);

// `openError` is errno of the last refused open, 0 when none was refused.
PanelAccess CheckPanelAccess(int& openError);
