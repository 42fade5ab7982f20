/*
 * Empty bodies: each hook returns at once without opening any window.
 */
#include "app/dialog_hooks.h"

void ShowAdvancedSettingDialog(WindowHandle) {}

void RunMainScreenMirrorDialog(WindowHandle) {}

void RunInstallDialog(WindowHandle) {}
