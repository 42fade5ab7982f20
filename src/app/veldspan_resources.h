#pragma once

// Resource and command ids of the main window, its tray icon and its menu.

inline constexpr int IDD_VELDSPAN_DIALOG = 102;
inline constexpr int IDR_MAINFRAME = 138;  // the window and tray icon

// Controls of the main window.
inline constexpr int IDC_WELCOME = 1050;
inline constexpr int IDC_MIRROR_800X600 = 1005;
inline constexpr int IDC_MIRROR_1600X1200 = 1011;
inline constexpr int IDC_EXTEND_800X600 = 1010;
inline constexpr int IDC_EXTEND_600X800 = 1007;
inline constexpr int IDC_EXTEND_1600X1200 = 1008;
inline constexpr int IDC_EXTEND_1200X1600 = 1009;

// Commands of the tray menu.
inline constexpr int ID_MENU_EXIT = 1029;
inline constexpr int ID_MENU_EXTEND_800X600 = 1030;
inline constexpr int ID_MENU_EXTEND_600X800 = 1031;
inline constexpr int ID_MENU_MIRROR_800X600 = 1032;
inline constexpr int ID_MENU_EXTEND_1600X1200 = 1033;
inline constexpr int ID_MENU_EXTEND_1200X1600 = 1035;
inline constexpr int ID_MENU_SETTINGS = 1036;
inline constexpr int ID_MENU_MIRROR_1600X1200 = 1037;
inline constexpr int ID_MENU_MIRROR_CONFIG = 1040;
