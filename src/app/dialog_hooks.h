#pragma once

// Where the main window opens the dialogs that are not built yet: the settings
// dialog, the mirror resolution dialog and the install dialog. Until they
// exist these do nothing, and the callers go on as after a cancelled dialog.

#include "common/handles.h"

// The settings dialog, modeless, one window for the whole run.
void ShowAdvancedSettingDialog(WindowHandle owner);
// The mirror resolution dialog, modal.
void RunMainScreenMirrorDialog(WindowHandle owner);
// The install dialog, modal; it creates the installation marker on success.
void RunInstallDialog(WindowHandle owner);
