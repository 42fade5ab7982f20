/*
 * Builds once, and shares by reference, the main window's layout: a welcome label above six push
 * buttons, all 85 by 14, in one column at x 51, stacked every 16 units from y 37 to 117 (two
 * mirror sizes, then four extension sizes).
 */
#include "app/veldspan_dialog_template.h"

#include "app/veldspan_resources.h"

const DialogTemplate& VeldspanDialogTemplate() {
  // A function-local static is built on the first call only, so every caller gets the same object;
  // its fields run in the order of DialogTemplate: resource id, caption, font, point size, width
  // 195, height 147, a flag, then the controls.
  static const DialogTemplate dialog{
      IDD_VELDSPAN_DIALOG,
      "Kelvaro Driver V3.3.5",
      "宋体",
      9,
      195,
      147,
      true,
      {
          {IDC_WELCOME, ControlKind::Label, "欢迎使用Kelvaro，请选择分辨率：", 7, 15, 169, 20},
          {IDC_MIRROR_800X600, ControlKind::PushButton, "镜像   800*600", 51, 37, 85, 14},
          {IDC_MIRROR_1600X1200, ControlKind::PushButton, "镜像 1600*1200", 51, 53, 85, 14},
          {IDC_EXTEND_800X600, ControlKind::PushButton, "扩展   800*600", 51, 69, 85, 14},
          {IDC_EXTEND_600X800, ControlKind::PushButton, "扩展   600*800", 51, 85, 85, 14},
          {IDC_EXTEND_1600X1200, ControlKind::PushButton, "扩展 1600*1200", 51, 101, 85, 14},
          {IDC_EXTEND_1200X1600, ControlKind::PushButton, "扩展 1200*1600", 51, 117, 85, 14},
      },
  };
  return dialog;
}
