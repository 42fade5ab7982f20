// How real dialogs and controls behave where the sim models them: clicks on
// the automatic kinds, which states a kind can hold, what setting an edit's
// text tells the window, when a modal dialog is shown, what ending a modeless
// dialog does.

#include "settings/advanced_setting_template.h"
#include "settings/gray_param_template.h"
#include "window_fixture.h"

namespace {

void click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

class ControlTest : public WindowTest {
 protected:
  DialogControl& item(int id) {
    DialogControl* c = windows.control(probe.self, id);
    EXPECT_NE(c, nullptr) << id;
    return *c;
  }
  // The commands heard since the last call, as (id, code).
  std::vector<std::pair<int, int>> commands() {
    std::vector<std::pair<int, int>> out;
    for (const Heard& h : probe.heard) {
      if (h.message == kMsgCommand) out.emplace_back(commandId(h.wParam), notifyCode(h.wParam));
    }
    probe.heard.clear();
    return out;
  }
  using Commands = std::vector<std::pair<int, int>>;
};

TEST_F(ControlTest, ClicksChangeTheAutomaticKindsAndReachTheWindow) {
  probe.onInit = [&] {
    for (CheckState expected : {CheckState::Checked, CheckState::Indeterminate, CheckState::Unchecked}) {
      click(probe.hwnd(), IDC_MOUSE_TRACK_CTRL);
      EXPECT_EQ(item(IDC_MOUSE_TRACK_CTRL).checkState(), expected);
    }
    click(probe.hwnd(), IDC_CHECK1);
    EXPECT_TRUE(item(IDC_CHECK1).checked());
    click(probe.hwnd(), IDC_RADIO1);
    click(probe.hwnd(), IDC_RADIO2);
    EXPECT_FALSE(item(IDC_RADIO1).checked()) << "one radio button of a group";
    EXPECT_TRUE(item(IDC_RADIO2).checked());
    EXPECT_EQ(commands(), (Commands{{IDC_MOUSE_TRACK_CTRL, kBnClicked},
                                    {IDC_MOUSE_TRACK_CTRL, kBnClicked},
                                    {IDC_MOUSE_TRACK_CTRL, kBnClicked},
                                    {IDC_CHECK1, kBnClicked},
                                    {IDC_RADIO1, kBnClicked},
                                    {IDC_RADIO2, kBnClicked}}));
    postCommand(kIdOk);
  };
  EXPECT_EQ(windows.runModal(AdvancedSettingTemplate(), 0, probe), kIdOk);
}

TEST_F(ControlTest, OnlyAThreeStateBoxIsIndeterminateAndAButtonIsNeverChecked) {
  probe.onInit = [&] {
    item(IDC_CHECK1).setCheckState(CheckState::Indeterminate);
    EXPECT_EQ(item(IDC_CHECK1).checkState(), CheckState::Checked);
    item(IDC_RADIO1).setCheckState(CheckState::Indeterminate);
    EXPECT_EQ(item(IDC_RADIO1).checkState(), CheckState::Checked);
    item(IDC_GRAY_SETTING).setCheckState(CheckState::Checked);
    EXPECT_EQ(item(IDC_GRAY_SETTING).checkState(), CheckState::Unchecked);
    postCommand(kIdOk);
  };
  EXPECT_EQ(windows.runModal(AdvancedSettingTemplate(), 0, probe), kIdOk);
}

TEST_F(ControlTest, SettingAnEditsTextTellsTheWindowAtOnce) {
  probe.onInit = [&] {
    commands();
    item(IDC_INTERVAL).setText("33");
    EXPECT_EQ(commands(), (Commands{{IDC_INTERVAL, kEnChange}}));
    item(IDC_FIT_TEXT).setText("标签");
    EXPECT_EQ(commands(), Commands{}) << "a label says nothing";
    postCommand(kIdOk);
  };
  EXPECT_EQ(windows.runModal(AdvancedSettingTemplate(), 0, probe), kIdOk);
}

TEST_F(ControlTest, AModalDialogIsShownOnceItsLoopRunsEvenWhenItsTemplateIsNot) {
  ASSERT_FALSE(GrayParamTemplate().visible);
  bool visibleAtInit = true;
  int ticks = 0;
  probe.onInit = [&] {
    visibleAtInit = IsWindowVisible(probe.hwnd()) != FALSE;
    windows.setTimer(probe.self, 1, 10);
  };
  // The loop has been idle by the second tick.
  probe.onMessage = [&](MessageId m, WParam w, LParam) {
    if (m == kMsgTimer && w == 1 && ++ticks == 2) {
      windows.endDialog(probe.self, IsWindowVisible(probe.hwnd()) ? 1 : 0);
    }
  };
  EXPECT_EQ(windows.runModal(GrayParamTemplate(), 0, probe), 1);
  EXPECT_FALSE(visibleAtInit);
}

TEST_F(ControlTest, EndingAModelessDialogHidesItAndItCanBeShownAgain) {
  Probe modeless{windows};
  probe.onInit = [&] {
    const WindowHandle dialog = windows.createModeless(GrayParamTemplate(), probe.self, modeless);
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(modeless.self, dialog) << "started up";
    EXPECT_FALSE(IsWindowVisible(modeless.hwnd())) << "its template is not visible";
    windows.showWindow(dialog, true);
    windows.endDialog(dialog, kIdCancel);
    EXPECT_TRUE(IsWindow(modeless.hwnd()));
    EXPECT_FALSE(IsWindowVisible(modeless.hwnd()));
    windows.showWindow(dialog, true);
    EXPECT_TRUE(IsWindowVisible(modeless.hwnd()));
    postCommand(kIdOk);
  };
  EXPECT_EQ(windows.runModal(AdvancedSettingTemplate(), 0, probe), kIdOk);
  EXPECT_FALSE(IsWindow(modeless.hwnd())) << "it goes with its owner";
}

// The timer may come before or after the dialog manager shows the dialog, so
// what is still to be painted then differs: every pending painting is done
// first, and then only what the slider's own redraw sends is looked at.
TEST_F(ControlTest, ASliderBeingDrawnIsACustomDrawOfItsId) {
  probe.onInit = [&] { windows.setTimer(probe.self, 1, 10); };
  std::vector<Heard> drawn;
  probe.onMessage = [&](MessageId m, WParam w, LParam) {
    if (m != kMsgTimer || w != 1) return;
    windows.killTimer(probe.self, 1);
    windows.showWindow(probe.self, true);
    RedrawWindow(probe.hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    probe.heard.clear();
    RedrawWindow(GetDlgItem(probe.hwnd(), IDC_WHITE_SLIDER), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    drawn = probe.heard;
    postCommand(kIdOk);
  };
  EXPECT_EQ(windows.runModal(GrayParamTemplate(), 0, probe), kIdOk);
  ASSERT_FALSE(drawn.empty());
  for (const Heard& h : drawn) {
    EXPECT_EQ(h.message, kMsgNotify);
    EXPECT_EQ(h.wParam, static_cast<WParam>(IDC_WHITE_SLIDER));
    EXPECT_EQ(h.lParam, kNmCustomDraw);
  }
}

}  // namespace
