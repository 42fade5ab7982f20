/*
 * Describes the gray parameter dialog as a static DialogTemplate, built on the first call and
 * returned by reference afterwards. It lays out the four preset radios in one row, four threshold
 * rows of label, slider and edit 20 units apart, the A2 row under its own heading, the restore
 * button, a hint line and the button with id 1.
 */
#include "settings/gray_param_template.h"

const DialogTemplate& GrayParamTemplate() {
  using K = ControlKind;
  static const DialogTemplate dialog{
      IDD_GRAY_PARAM,
      "高级设置",
      "MS Shell Dlg",
      8,
      280,
      230,
      false,
      {
          {1043, K::Label, "A5模式灰阶设置", 12, 10, 120, 10},
          // Left to right: dark, moderate, light, custom.
          {IDC_PRESET_DARK, K::RadioButton, "深", 20, 24, 40, 12, true},
          {IDC_PRESET_MODERATE, K::RadioButton, "适中", 70, 24, 40, 12},
          {IDC_PRESET_LIGHT, K::RadioButton, "浅", 120, 24, 40, 12},
          {IDC_PRESET_CUSTOM, K::RadioButton, "自定义", 170, 24, 50, 12},
          {kIdStatic, K::Label, "白色临界点    ：", 20, 44, 60, 10, true},
          {IDC_WHITE_SLIDER, K::Slider, "", 82, 42, 140, 15},
          {IDC_WHITE_EDIT, K::Edit, "", 228, 42, 30, 13},
          {kIdStatic, K::Label, "浅灰色临界点：", 20, 64, 60, 10},
          {IDC_LIGHT_GRAY_SLIDER, K::Slider, "", 82, 62, 140, 15},
          {IDC_LIGHT_GRAY_EDIT, K::Edit, "", 228, 62, 30, 13},
          {kIdStatic, K::Label, "深灰色临界点：", 20, 84, 60, 10},
          {IDC_DARK_GRAY_SLIDER, K::Slider, "", 82, 82, 140, 15},
          {IDC_DARK_GRAY_EDIT, K::Edit, "", 228, 82, 30, 13},
          {kIdStatic, K::Label, "黑色临界点    ：", 20, 104, 60, 10},
          {IDC_BLACK_SLIDER, K::Slider, "", 82, 102, 140, 15},
          {IDC_BLACK_EDIT, K::Edit, "", 228, 102, 30, 13},
          {1048, K::Label, "A2和Floyd模式设置", 12, 126, 120, 10},
          {kIdStatic, K::Label, "黑白色临界点：", 20, 144, 60, 10},
          {IDC_A2_SLIDER, K::Slider, "", 82, 142, 140, 15},
          {IDC_A2_EDIT, K::Edit, "", 228, 142, 30, 13},
          {IDC_RESTORE_DEFAULT, K::PushButton, "恢复默认值", 20, 166, 60, 14},
          {1049, K::Label, "提示：滑块往左滑动，临界点约接近黑色，整体画面变浅", 12, 188, 256, 10},
          {1, K::PushButton, "确定", 218, 208, 50, 14},
      },
  };
  return dialog;
}
