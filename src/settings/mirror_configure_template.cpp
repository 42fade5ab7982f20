/*
 * Builds the mirror resolution dialog's template once, on the first call, from a fixed header and
 * controls appended in a loop.
 */
#include "settings/mirror_configure_template.h"

#include "displaycfg/display_mode_control.h"

namespace {

constexpr int kRowsPerColumn = 8;

DialogTemplate makeTemplate() {
  using K = ControlKind;
  DialogTemplate d{IDD_MAIN_SCREEN_MIRROR, "多分辨率（镜像）设置", "MS Shell Dlg", 8, 220, 230, false,
                   {{1042, K::Label, "多分辨率（镜像）设置", 12, 8, 180, 10},
                    {1039, K::Label, "主屏幕支持分辨率", 12, 24, 180, 10}}};
  // Two columns of eight, one group.
  for (int i = 0; i < kMaxResolutions; ++i) {
    // Index i goes to column i / 8 and row i % 8, so i = 9 lands at x 120, y 52; the last field is
    // true only for i = 0.
    d.controls.push_back({IDC_FIRST_RESOLUTION + i, K::RadioButton, "", 20 + 100 * (i / kRowsPerColumn),
                          38 + 14 * (i % kRowsPerColumn), 90, 12, i == 0});
  }
  // The eighth row ends at y 136 + 12 = 148, so this heading at y 156 sits clear of both columns.
  d.controls.push_back({1040, K::Label, "显示区域模式", 12, 156, 180, 10, true});
  // One fit a row: the centre fit's text is wider than half the dialog.
  d.controls.push_back({IDC_FIT_STRETCH, K::RadioButton, "强制图像拉伸模式", 20, 170, 180, 12, true});
  d.controls.push_back({IDC_FIT_CENTRE, K::RadioButton, "强制图像居中模式（默认）", 20, 184, 180, 12});
  d.controls.push_back({1, K::PushButton, "OK", 104, 208, 50, 14, true});
  d.controls.push_back({2, K::PushButton, "Cancel", 162, 208, 50, 14});
  return d;
}

}  // namespace

const DialogTemplate& MainScreenMirrorTemplate() {
  static const DialogTemplate dialog = makeTemplate();
  return dialog;
}
