// The gray parameter dialog: presets that act at once, restore default, the
// slider mirrored into its edit on each drawing, and OK's rule for typed values.

#include "settings/gray_param_setting.h"

#include <gmock/gmock.h>

#include <vector>

#include "common/session_state.h"
#include "settings/dialog_fixture.h"
#include "settings/gray_param_template.h"

namespace {

// Dialogs run modally through DoModal. Steps queued with then() run inside that loop, and a nested
// then() runs after the loop has handled the steps queued before it.
class GrayDialogTest : public DialogTest {
 protected:
  GrayDialogTest() {
    SessionState& ss = session();
    // Loads the six defaults (221, 182, 143, 114, 0, 170) so that each test starts from them.
    for (std::size_t i = 0; i < kDefaultGrayThresholds.size(); ++i) ss.grayThresholds[i] = kDefaultGrayThresholds[i];
  }

  // Copies the six session thresholds into a vector so ElementsAre can compare them in order.
  static std::vector<int> thresholds() {
    std::vector<int> out;
    for (const auto& b : session().grayThresholds) out.push_back(b);
    return out;
  }
  DialogControl& item(int id) { return control(dlg.window(), id); }
  // Unlike the settings dialog's click, this does not run the loop itself, because it is called
  // from inside the modal loop.
  void click(int id) { ASSERT_TRUE(windows().click(dlg.window(), id)) << id; }
  void type(int id, const std::string& text) { ASSERT_TRUE(windows().type(dlg.window(), id, text)) << id; }

  OVGrayParamSetting dlg;
};

// The dark preset writes 241, 202, 163, 134 into the first four thresholds and sets the preset to
// 3 at once. Cancel undoes neither, and index 5 keeps its 170.
TEST_F(GrayDialogTest, ADarkPresetStaysInForceWhenTheDialogIsCancelled) {
  then([&] {
    click(IDC_PRESET_DARK);
    escape(dlg.window());
  });
  EXPECT_EQ(dlg.DoModal(), kIdCancel);
  EXPECT_THAT(thresholds(), ::testing::ElementsAre(241, 202, 163, 134, 0, 170));
  EXPECT_EQ(session().A5settingParam, 3);
}

// Index 5 starts at 99. After dark and then restore default, only index 5 returns to 170, and the
// first four keep the dark values.
TEST_F(GrayDialogTest, RestoreDefaultAfterTheDarkPresetResetsOnlyTheA2Point) {
  session().grayThresholds[5] = 99;
  then([&] {
    click(IDC_PRESET_DARK);
    click(IDC_RESTORE_DEFAULT);
    then([&] {
      EXPECT_EQ(item(IDC_A2_SLIDER).sliderPosition(), 170);
      EXPECT_EQ(item(IDC_A2_EDIT).text(), "170");
      EXPECT_EQ(item(IDC_WHITE_EDIT).text(), "241");
      // The white slider stays disabled because the dark preset is still the one chosen.
      EXPECT_FALSE(item(IDC_WHITE_SLIDER).enabled());
      click(kIdOk);
    });
  });
  EXPECT_EQ(dlg.DoModal(), kIdOk);
  EXPECT_THAT(thresholds(), ::testing::ElementsAre(241, 202, 163, 134, 0, 170));
}

TEST_F(GrayDialogTest, ATypedByteWinsOverItsSliderUntilTheSliderIsDrawnAgain) {
  then([&] {
    type(IDC_WHITE_EDIT, "300");      // out of range: the slider's 221
    type(IDC_LIGHT_GRAY_EDIT, "-5");  // out of range: the slider's 182
    type(IDC_DARK_GRAY_EDIT, "7");    // wins over 143
    type(IDC_BLACK_EDIT, "9");
    windows().redraw(dlg.window(), IDC_BLACK_SLIDER);  // writes 114 over the 9
    ASSERT_TRUE(windows().slide(dlg.window(), IDC_A2_SLIDER, 60));
    click(kIdOk);
  });
  EXPECT_EQ(dlg.DoModal(), kIdOk);
  // In order: the fallbacks 221 and 182, the typed 7, the redrawn 114, the untouched 0 and the
  // slid 60.
  EXPECT_THAT(thresholds(), ::testing::ElementsAre(221, 182, 7, 114, 0, 60));
}

// `radio` is the one preset radio expected checked. `a5Enabled` says whether the white and black
// sliders and edits open enabled.
struct OpeningCase {
  const char* name;
  int param;  // A5settingParam
  int radio;  // the radio checked
  bool a5Enabled;
};

class GrayOpeningTest : public GrayDialogTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(GrayOpeningTest, ThePresetChosenBeforeDecidesTheRadioAndTheA5Controls) {
  const OpeningCase& c = GetParam();
  session().A5settingParam = c.param;
  then([&] {
    for (int radio : {IDC_PRESET_LIGHT, IDC_PRESET_MODERATE, IDC_PRESET_DARK, IDC_PRESET_CUSTOM}) {
      EXPECT_EQ(item(radio).checked(), radio == c.radio) << radio;
    }
    for (int id : {IDC_WHITE_SLIDER, IDC_BLACK_SLIDER, IDC_WHITE_EDIT, IDC_BLACK_EDIT}) {
      EXPECT_EQ(item(id).enabled(), c.a5Enabled) << id;
    }
    // The A2 slider stays enabled in every case, and the white edit always shows the session's
    // 221.
    EXPECT_TRUE(item(IDC_A2_SLIDER).enabled());
    EXPECT_EQ(item(IDC_WHITE_EDIT).text(), "221");
    EXPECT_EQ(windows().caption(dlg.window()), "高级设置");
    escape(dlg.window());
  });
  EXPECT_EQ(dlg.DoModal(), kIdCancel);
}

// Parameters 0 and 4 both open on custom with the white and black controls enabled. Parameters 2
// and 3 open on their preset with those controls disabled.
INSTANTIATE_TEST_SUITE_P(Param, GrayOpeningTest,
                         ::testing::Values(OpeningCase{"NeverChosen", 0, IDC_PRESET_CUSTOM, true},
                                           OpeningCase{"Custom", 4, IDC_PRESET_CUSTOM, true},
                                           OpeningCase{"Moderate", 2, IDC_PRESET_MODERATE, false},
                                           OpeningCase{"Dark", 3, IDC_PRESET_DARK, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Light and then custom: custom sets the preset to 4, re-enables the white and black controls and
// clears the light radio. Light's values 201, 162, 123, 94 stay in force after Escape.
TEST_F(GrayDialogTest, CustomEnablesTheA5ControlsAfterAPreset) {
  then([&] {
    click(IDC_PRESET_LIGHT);
    click(IDC_PRESET_CUSTOM);
    then([&] {
      EXPECT_TRUE(item(IDC_WHITE_SLIDER).enabled());
      EXPECT_FALSE(item(IDC_PRESET_LIGHT).checked());
      escape(dlg.window());
    });
  });
  dlg.DoModal();
  EXPECT_EQ(session().A5settingParam, 4);
  EXPECT_THAT(thresholds(), ::testing::ElementsAre(201, 162, 123, 94, 0, 170));
}

}  // namespace
