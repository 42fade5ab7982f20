#pragma once

// The install dialog's resource: its ids and its template.

#include "platform/dialog_template.h"

inline constexpr int IDD_INSTALL = 144;
inline constexpr int IDC_INSTALL_NOTICE = 1039;
inline constexpr int IDC_INSTALL_NEXT = 1005;
inline constexpr int IDB_INSTALL_BACKGROUND = 155;

const DialogTemplate& InstallDialogTemplate();
