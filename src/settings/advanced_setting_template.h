#pragma once

// The settings dialog's resource: its ids and its template.

#include "platform/dialog_template.h"

inline constexpr int IDD_ADVANCED_SETTING = 142;
inline constexpr int IDC_CHECK1 = 1016;  // clear blur by time
inline constexpr int IDC_CHECK2 = 1017;  // clear blur by the hotkey
inline constexpr int IDC_CHECK3 = 1018;  // clear blur on a window change
inline constexpr int IDC_INTERVAL = 1019;
inline constexpr int IDC_CHECK4 = 1023;  // remember the settings
inline constexpr int IDC_CHECK5 = 1024;  // start with the system
inline constexpr int IDC_RADIO1 = 1101;  // stretch fit
inline constexpr int IDC_RADIO2 = 1102;  // centre fit
inline constexpr int IDC_FIT_TEXT = 1037;
inline constexpr int IDC_FIT_SIZE = 1051;
inline constexpr int IDC_MOUSE_TRACK_CTRL = 1052;
inline constexpr int IDC_MOUSE_TRACK_AUTO = 1053;
inline constexpr int IDC_GRAY_SETTING = 1005;

const DialogTemplate& AdvancedSettingTemplate();
