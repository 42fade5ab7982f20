#pragma once

// The mirror resolution dialog's resource: its ids and its template.

#include "platform/dialog_template.h"

inline constexpr int IDD_MAIN_SCREEN_MIRROR = 156;
inline constexpr int IDC_FIRST_RESOLUTION = 1101;  // 1101 to 1116
inline constexpr int IDC_FIT_STRETCH = 1117;
inline constexpr int IDC_FIT_CENTRE = 1118;

const DialogTemplate& MainScreenMirrorTemplate();
