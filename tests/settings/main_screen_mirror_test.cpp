// The mirror resolution dialog: the primary's own sizes as radio buttons, and
// OK through the mode switch into a fit on the 1600 x 1200 panel.

#include "settings/main_screen_mirror_configure.h"

#include <gmock/gmock.h>

#include "common/session_state.h"
#include "device/device_link.h"
#include "panelsim.h"
#include "settings/dialog_fixture.h"
#include "settings/mirror_configure_template.h"

namespace {

// Radio ids follow the order of the qualifying sizes, so 1024 x 768 takes the first id and 1280 x
// 1024 the next.
constexpr int kResolution1024x768 = IDC_FIRST_RESOLUTION;
constexpr int kResolution1280x1024 = IDC_FIRST_RESOLUTION + 1;

class MirrorDialogTest : public DialogTest {
 protected:
  // The panel sim runs with instant timing, is reset, has stale violations drained, is plugged and
  // opened. The primary is set to 1280 x 1024 to match the session's current size, and the display
  // call log is cleared so that tests see only the dialog's own calls.
  MirrorDialogTest() {
    panelsim::setTiming(panelsim::Timing::Instant);
    panelsim::reset();
    panelsim::takeViolations();
    panelsim::plug();
    OV_OpenDevice();
    s.sim.displays.setSize(SimDisplays::kPrimaryName, 1280, 1024);
    SessionState& ss = session();
    ss.cap_mode = kCapPrimary;
    ss.curScreenWidth = 1280;
    ss.curScreenHeight = 1024;
    s.sim.displays.clearCalls();
  }
  // Closes the device first, then requires that the panel sim saw no protocol violation during the
  // test.
  ~MirrorDialogTest() override {
    OV_CloseDevice();
    EXPECT_THAT(panelsim::takeViolations(), ::testing::IsEmpty());
    panelsim::reset();
  }

  DialogControl& item(int id) { return control(dlg.window(), id); }
  void click(int id) { ASSERT_TRUE(windows().click(dlg.window(), id)) << id; }
  // Counts the visible radios among all kMaxResolutions slots; hidden slots add 0.
  int shownRadios() {
    int n = 0;
    for (int i = 0; i < kMaxResolutions; ++i) n += item(IDC_FIRST_RESOLUTION + i).shown();
    return n;
  }

  OVMainScreenMirrorConfigure dlg;
};

TEST_F(MirrorDialogTest, TheCurrentSizeChangesNoDisplayButSetsTheFitAndStoresIt) {
  then([&] {
    // Of the primary's sizes, two qualify and get radios; the same count appears in the log below.
    EXPECT_EQ(shownRadios(), 2);
    EXPECT_EQ(item(kResolution1024x768).text(), "1024 x 768");
    EXPECT_FALSE(item(kResolution1024x768).checked());
    EXPECT_TRUE(item(kResolution1280x1024).checked());
    EXPECT_TRUE(item(IDC_FIT_CENTRE).checked()) << "centre unless stretch is set";
    click(kIdOk);
  });
  EXPECT_EQ(dlg.DoModal(), kIdOk);

  const SessionState& ss = session();
  // The chosen size equals the current one, so no display change is made, yet the fit, sizes,
  // disp_mode 3 and transfer state are still set.
  EXPECT_TRUE(s.sim.displays.changes().empty());
  EXPECT_EQ(ss.mainScreenForceMode, kForceCentre);
  EXPECT_EQ(ss.mainScreenForceApplied, 1);
  EXPECT_EQ(ss.m_ScreenWidthT, 1280);
  EXPECT_EQ(ss.m_ScreenHeightT, 1024);
  EXPECT_EQ(ss.cap_mode, kCapPrimary);
  EXPECT_EQ(ss.disp_mode, 3);
  EXPECT_EQ(ss.transferState, kTransferRun);
  // The file's last three fields are fit, width and height.
  EXPECT_NE(s.readFile("saveParamFile").find(",2,1280,1024"), std::string::npos);
  EXPECT_TRUE(s.logged(" *******   get 2 resolution\n"));
}

TEST_F(MirrorDialogTest, AnotherSizeSwitchesThePrimaryAndTakesTheChosenFit) {
  then([&] {
    click(kResolution1024x768);
    click(IDC_FIT_STRETCH);
    then([&] {
      // Sizes and fits are separate radio groups, so each click clears only its own group.
      EXPECT_FALSE(item(kResolution1280x1024).checked()) << "one group";
      EXPECT_FALSE(item(IDC_FIT_CENTRE).checked()) << "the other group";
      click(kIdOk);
    });
  });
  dlg.DoModal();
  EXPECT_EQ(s.sim.displays.primarySize().width, 1024);
  EXPECT_EQ(session().mainScreenForceMode, kForceStretch);
  EXPECT_EQ(session().m_ScreenWidthT, 1024);
  EXPECT_EQ(session().m_ScreenHeightT, 768);
}

TEST_F(MirrorDialogTest, WithoutAQualifyingSizeThereIsNoRadioAndOkOnlyLogs) {
  // None of these three sizes qualifies, so no radio is shown. OK finds nothing checked, logs it
  // and sets no fit, and disp_mode stays 0.
  s.sim.displays.primary().modes = SimDisplays::modeList({{800, 600}, {1600, 1200}, {1920, 1080}});
  then([&] {
    EXPECT_EQ(shownRadios(), 0);
    click(kIdOk);
  });
  EXPECT_EQ(dlg.DoModal(), kIdOk);
  EXPECT_TRUE(s.logged(" Info: OVMainScreenMirrorConfigure::OnBnClickedOk : cannot found checked resolution.\n"));
  EXPECT_EQ(session().mainScreenForceApplied, 0);
  EXPECT_EQ(session().disp_mode, 0);
}

TEST_F(MirrorDialogTest, AfterThePlainForceModeNoSizeIsPreChecked) {
  // A current size of 1 x 2 matches no mode, so no size radio opens checked, while the fit radio
  // follows the stretch mode.
  session().curScreenWidth = 1;
  session().curScreenHeight = 2;
  session().mainScreenForceMode = kForceStretch;
  then([&] {
    EXPECT_EQ(shownRadios(), 2);
    EXPECT_FALSE(item(kResolution1024x768).checked());
    EXPECT_FALSE(item(kResolution1280x1024).checked());
    EXPECT_TRUE(item(IDC_FIT_STRETCH).checked());
    click(2);
  });
  EXPECT_EQ(dlg.DoModal(), kIdCancel);
}

TEST_F(MirrorDialogTest, WithoutAPanelTheSwitchFailsAndNoFitIsSet) {
  // With the device closed, the mode switch fails with a logged code, and neither the fit nor the
  // width is set.
  OV_CloseDevice();
  then([&] { click(kIdOk); });
  dlg.DoModal();
  EXPECT_TRUE(s.logged(" Error: OVMainScreenMirrorConfigure::OnBnClickedOk : OV_ChangeScreenMode ret(0x3005)\n"));
  EXPECT_EQ(session().mainScreenForceApplied, 0);
  EXPECT_EQ(session().m_ScreenWidthT, 0);
}

}  // namespace
