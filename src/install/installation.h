#pragma once

// What the install dialog's "下一步" runs: the driver installation by default,
// which takes effect at the next start of the system; a program for a system
// with no driver to install sets its own check at start, after whose success
// the panel is ready at once.

#include "common/result_codes.h"

using InstallRoutine = ResultCode (*)();

// nullptr goes back to the driver installation.
void SetInstallRoutine(InstallRoutine routine);
ResultCode RunInstallRoutine();
// Whether a successful installation needs a restart first: the driver
// installation does, a routine of the program's own does not.
bool InstallNeedsRestart();

// Linux: no driver to install; the panel must open for this user. Tells the
// user what stands in the way (no panel, or no access rights and how to grant
// them) and returns kErrUsbNotOpen then, else 0.
ResultCode OV_checkPanelAccess();

// Linux, at a start after the installation: a panel whose opening is refused
// is told as at the first start, with how to grant access; nothing else is
// (the program says itself when there is no panel).
void WarnWhenPanelAccessRefused();
