/*
 * Runs the gray parameter dialog over the session's grayThresholds bytes and A5settingParam. Two
 * tables drive it: kThresholds ties each slider and edit to a byte, and kPresets ties each preset
 * radio to a param value and to bytes 0 to 4. OnInitDialog shows the session's values and checks
 * the radio whose param matches, falling back to custom. A preset click writes the session at once
 * and locks the four A5 pairs, custom unlocks them, and OnOK copies every pair back into the
 * session before closing.
 */
#include "settings/gray_param_setting.h"

#include <array>
#include <cstdint>
#include <string>

#include "common/session_state.h"
#include "settings/edit_number.h"
#include "settings/gray_param_template.h"

namespace {

constexpr int kSliderMax = 255;
constexpr std::uint8_t kDefaultA2Point = 170;

// A threshold byte with its slider and edit; the first four are the A5 ones.
struct Threshold {
  int slider;
  int edit;
  std::size_t byte;
};
// Byte 4 has no pair, so in this dialog only the presets write it, each with 0.
constexpr std::array<Threshold, 5> kThresholds{{
    {IDC_WHITE_SLIDER, IDC_WHITE_EDIT, 0},
    {IDC_LIGHT_GRAY_SLIDER, IDC_LIGHT_GRAY_EDIT, 1},
    {IDC_DARK_GRAY_SLIDER, IDC_DARK_GRAY_EDIT, 2},
    {IDC_BLACK_SLIDER, IDC_BLACK_EDIT, 3},
    {IDC_A2_SLIDER, IDC_A2_EDIT, 5},
}};
// The first four entries of kThresholds are the pairs a preset overwrites and locks.
constexpr int kA5Thresholds = 4;

// A5settingParam values.
constexpr int kPresetCustom = 4;

// Light and dark move the moderate points, the start-up values, by 20.
struct Preset {
  int radio;
  int param;
  std::array<std::uint8_t, 5> bytes;  // bytes 0 to 4 of grayThresholds
};
constexpr std::array<Preset, 3> kPresets{{
    {IDC_PRESET_LIGHT, 1, {201, 162, 123, 94, 0}},
    {IDC_PRESET_MODERATE, 2, {221, 182, 143, 114, 0}},
    {IDC_PRESET_DARK, 3, {241, 202, 163, 134, 0}},
}};

const Preset* presetOfRadio(int radio) {
  for (const Preset& p : kPresets) {
    if (p.radio == radio) return &p;
  }
  return nullptr;
}

}  // namespace

OVGrayParamSetting::OVGrayParamSetting() : DialogWindow(GrayParamTemplate()) {}

bool OVGrayParamSetting::OnInitDialog() {
  for (std::size_t i = 0; i < kThresholds.size(); ++i) {
    if (DialogControl* slider = GetDlgItem(kThresholds[i].slider)) slider->setSliderRange(0, kSliderMax);
    showThreshold(static_cast<int>(i));
  }
  const int param = session().A5settingParam;
  bool preset = false;
  for (const Preset& p : kPresets) {
    if (p.param != param) continue;
    if (DialogControl* radio = GetDlgItem(p.radio)) radio->setChecked(true);
    preset = true;
  }
  // A param of 4, or any other value no preset has, leaves every preset radio unchecked, so custom
  // is checked and the A5 pairs stay editable.
  if (!preset) {
    if (DialogControl* radio = GetDlgItem(IDC_PRESET_CUSTOM)) radio->setChecked(true);
  }
  enableA5Controls(!preset);
  SetTemplateTexts();
  return true;
}

// Puts the threshold's byte on its slider and into its edit.
void OVGrayParamSetting::showThreshold(int pair) {
  const Threshold& t = kThresholds[pair];
  const int value = session().grayThresholds[t.byte];
  if (DialogControl* slider = GetDlgItem(t.slider)) slider->setSliderPosition(value);
  if (DialogControl* edit = GetDlgItem(t.edit)) edit->setText(std::to_string(value));
}

void OVGrayParamSetting::enableA5Controls(bool enable) {
  for (int i = 0; i < kA5Thresholds; ++i) {
    for (int id : {kThresholds[i].slider, kThresholds[i].edit}) {
      if (DialogControl* c = GetDlgItem(id)) c->setEnabled(enable);
    }
  }
}

bool OVGrayParamSetting::OnCommand(int id) {
  // OnCommand returns false for any id other than the preset, custom and restore buttons.
  if (presetOfRadio(id)) {
    OnBnClickedPreset(id);
  } else if (id == IDC_PRESET_CUSTOM) {
    OnBnClickedCustom();
  } else if (id == IDC_RESTORE_DEFAULT) {
    OnBnClickedRestoreDefault();
  } else {
    return false;
  }
  return true;
}

LParam OVGrayParamSetting::OnCustomDraw(int id) {
  for (const Threshold& t : kThresholds) {
    if (t.slider != id) continue;
    DialogControl* slider = GetDlgItem(t.slider);
    DialogControl* edit = GetDlgItem(t.edit);
    // Keeps the edit in step with the slider while it moves, so text typed into the edit is
    // overwritten at the slider's next drawing.
    if (slider && edit) edit->setText(std::to_string(slider->sliderPosition()));
  }
  return 0;
}

void OVGrayParamSetting::OnBnClickedPreset(int radio) {
  const Preset* p = presetOfRadio(radio);
  if (!p) return;
  SessionState& s = session();
  for (std::size_t i = 0; i < p->bytes.size(); ++i) s.grayThresholds[i] = p->bytes[i];
  s.A5settingParam = p->param;
  // Only the four A5 pairs are redrawn; the A2 pair keeps showing byte 5, which a preset does not
  // change.
  for (int i = 0; i < kA5Thresholds; ++i) showThreshold(i);
  enableA5Controls(false);
}

void OVGrayParamSetting::OnBnClickedCustom() {
  session().A5settingParam = kPresetCustom;
  enableA5Controls(true);
}

void OVGrayParamSetting::OnBnClickedRestoreDefault() {
  // Restores only the A2 byte, the last table entry, and leaves the A5 thresholds as they are.
  session().grayThresholds[kThresholds.back().byte] = kDefaultA2Point;
  showThreshold(static_cast<int>(kThresholds.size()) - 1);
}

// A typed value wins over its slider when it is a valid byte.
void OVGrayParamSetting::OnOK() {
  SessionState& s = session();
  for (const Threshold& t : kThresholds) {
    DialogControl* slider = GetDlgItem(t.slider);
    DialogControl* edit = GetDlgItem(t.edit);
    if (!slider || !edit) continue;
    const int a = slider->sliderPosition();
    const int b = EditNumber(edit->text());
    // Example: slider 120 and edit "130" store 130; edit "300" or "-5" falls back to the slider's
    // 120; an empty edit reads as 0, which is in range, so 0 is stored.
    const int value = b == a ? a : b >= 0 && b <= kSliderMax ? b : a;
    s.grayThresholds[t.byte] = static_cast<std::uint8_t>(value);
  }
  EndDialog(kIdOk);
}
