/*
 * Gives the gray parameter dialog's template and control ids. The edit ids are neither consecutive
 * nor aligned with their sliders, so the dialog pairs them through its own table instead of by
 * arithmetic. The preset radios take 1101 to 1104 in the order light, moderate, dark, custom.
 */
#pragma once

// The gray parameter dialog's resource: its ids and its template.

#include "platform/dialog_template.h"

inline constexpr int IDD_GRAY_PARAM = 146;
inline constexpr int IDC_PRESET_LIGHT = 1101;
inline constexpr int IDC_PRESET_MODERATE = 1102;
inline constexpr int IDC_PRESET_DARK = 1103;
inline constexpr int IDC_PRESET_CUSTOM = 1104;
inline constexpr int IDC_RESTORE_DEFAULT = 1005;
inline constexpr int IDC_WHITE_SLIDER = 1027;
inline constexpr int IDC_LIGHT_GRAY_SLIDER = 1028;
inline constexpr int IDC_DARK_GRAY_SLIDER = 1029;
inline constexpr int IDC_BLACK_SLIDER = 1030;
inline constexpr int IDC_A2_SLIDER = 1032;
inline constexpr int IDC_WHITE_EDIT = 1014;
inline constexpr int IDC_LIGHT_GRAY_EDIT = 1019;
inline constexpr int IDC_DARK_GRAY_EDIT = 1033;
inline constexpr int IDC_BLACK_EDIT = 1034;
inline constexpr int IDC_A2_EDIT = 1036;

const DialogTemplate& GrayParamTemplate();
