/*
 * Keeps the routine given to SetInstallRoutine in one file-level pointer; while it is null,
 * OV_installDriver runs and a restart is reported as needed.
 */
#include "install/installation.h"

#include "install/driver_installer.h"

namespace {
InstallRoutine chosen = nullptr;
}

void SetInstallRoutine(InstallRoutine routine) { chosen = routine; }

ResultCode RunInstallRoutine() { return chosen ? chosen() : OV_installDriver(); }

bool InstallNeedsRestart() { return chosen == nullptr; }
