/*
 * Builds the settings dialog's layout once, at the first call: its caption, font and size, and
 * each control's id, kind, text and position in dialog units. The dialog code finds each control
 * again by its id.
 */
#include "settings/advanced_setting_template.h"

const DialogTemplate& AdvancedSettingTemplate() {
  using K = ControlKind;
  // Static, so every call returns the same object. The fit radio buttons share their row with the
  // fit labels, which initFit shows in their place.
  static const DialogTemplate dialog{
      IDD_ADVANCED_SETTING,
      "设置",
      "MS Shell Dlg",
      8,
      260,
      250,
      false,
      {
          {1040, K::Label, "Blink飞刷：", 12, 10, 100, 10},
          {IDC_CHECK1, K::CheckBox, "  定时飞刷", 20, 24, 80, 12},
          {IDC_INTERVAL, K::Edit, "", 104, 23, 36, 13},
          {1041, K::Label, "秒 （15秒-600秒）", 144, 25, 90, 10},
          {IDC_CHECK2, K::CheckBox, "  自主飞刷（按Alt+C键）", 20, 40, 200, 12},
          {IDC_CHECK3, K::CheckBox, "  智能飞刷（窗口切换时智能触发）", 20, 56, 220, 12},
          {IDC_MOUSE_TRACK_CTRL, K::ThreeStateCheckBox, "鼠标跟踪(按下 CTRL)", 20, 72, 110, 12},
          {IDC_MOUSE_TRACK_AUTO, K::CheckBox, "鼠标跟踪(自动)", 136, 72, 100, 12},
          {IDC_CHECK4, K::CheckBox, "记住这些设置和当前分辨率，下次启动时生效", 20, 88, 230, 12},
          {1043, K::Label, "主屏幕自适应：", 12, 108, 100, 10},
          {IDC_RADIO1, K::RadioButton, "主屏幕拉伸填充显示器", 20, 122, 110, 12, true},
          {IDC_RADIO2, K::RadioButton, "置主屏幕于显示器中央", 136, 122, 110, 12},
          {IDC_FIT_TEXT, K::Label, "", 20, 122, 120, 10},
          {IDC_FIT_SIZE, K::Label, "", 144, 122, 100, 10},
          {1042, K::Label, "系统设置：", 12, 142, 100, 10},
          {IDC_CHECK5, K::CheckBox, " 开机自启动", 20, 156, 100, 12, true},
          {IDC_GRAY_SETTING, K::PushButton, "高级设置", 20, 176, 60, 14},
          {1, K::PushButton, "确定", 136, 226, 50, 14},
          {2, K::PushButton, "取消", 196, 226, 50, 14},
      },
  };
  // Returned by reference, since the object lives for the rest of the run.
  return dialog;
}
