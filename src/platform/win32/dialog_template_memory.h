#pragma once

// Our dialog templates as the in-memory DLGTEMPLATE that the dialog manager
// builds a window from (DialogBoxIndirectParamW, CreateDialogIndirectParamW).

#include <windows.h>

#include <vector>

#include "platform/dialog_template.h"

// The window class that carries each kind of control.
const wchar_t* controlClassName(ControlKind kind);
DWORD controlStyle(const ControlTemplate& control);
DWORD dialogStyle(const DialogTemplate& dialog);

// The template's words, ready to be passed as a DLGTEMPLATE (the vector's
// storage is aligned for it).
std::vector<WORD> dialogTemplateMemory(const DialogTemplate& dialog);
