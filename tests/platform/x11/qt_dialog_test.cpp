// Our dialog templates as Qt dialogs: every control set and read back, the
// user's clicks, typing and slider moves as the window's messages, and the
// ways a dialog ends.

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/veldspan_dialog_template.h"
#include "app/veldspan_resources.h"
#include "install/install_dialog_template.h"
#include "platform/x11/qt_control.h"
#include "platform/x11/qt_window_system.h"
#include "qt_test_support.h"
#include "settings/advanced_setting_template.h"
#include "settings/gray_param_template.h"
#include "settings/mirror_configure_template.h"

namespace {

struct TemplateCase {
  const char* name;
  const DialogTemplate& (*make)();
};
const TemplateCase kTemplates[] = {
    {"main window", VeldspanDialogTemplate},
    {"settings", AdvancedSettingTemplate},
    {"gray parameters", GrayParamTemplate},
    {"mirror resolutions", MainScreenMirrorTemplate},
    {"install", InstallDialogTemplate},
};

class QtDialogTest : public ::testing::Test {
 protected:
  QtDialogTest() {
    // The standard buttons end the dialog with their id, as the core's dialogs do.
    procedure.answer = [this](WindowHandle window, MessageId message, WParam wParam, LParam) -> LParam {
      const int id = commandId(wParam);
      if (message == kMsgCommand && notifyCode(wParam) == kBnClicked && (id == kIdOk || id == kIdCancel)) {
        windows.endDialog(window, id);
      }
      return 0;
    };
  }

  QWidget& widget(int id) { return static_cast<QtControl*>(windows.control(procedure.window, id))->widget(); }
  QWidget& dialog() { return *QWidget::find(static_cast<WId>(procedure.window)); }
  // Clicks a button where the user would: a box or radio button on its mark.
  void click(int id) {
    QWidget& w = widget(id);
    const bool marked = qobject_cast<QCheckBox*>(&w) || qobject_cast<QRadioButton*>(&w);
    QTest::mouseClick(&w, Qt::LeftButton, {}, marked ? QPoint(6, w.height() / 2) : w.rect().center());
  }
  CheckState state(int id) { return windows.control(procedure.window, id)->checkState(); }
  // Runs the dialog modally while `user` acts in its loop.
  int run(const DialogTemplate& d, std::function<void()> user) {
    QTimer::singleShot(0, [user] { user(); });
    return windows.runModal(d, 0, procedure);
  }

  FakeRawInput input;
  FakeDeviceMonitor devices;
  FakePowerMonitor power;
  QtWindowSystem windows{input, devices, power};
  RecordingProcedure procedure;
};

// Texts with Chinese intact, enabled, shown, check states as each kind holds
// them, slider range and position; an id the template lacks has no control.
TEST_F(QtDialogTest, EveryControlOfEveryTemplateIsSetAndReadBack) {
  for (const TemplateCase& t : kTemplates) {
    SCOPED_TRACE(t.name);
    const DialogTemplate& d = t.make();
    const WindowHandle window = windows.createModeless(d, 0, procedure);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(windows.control(window, 4242), nullptr);
    for (const ControlTemplate& c : d.controls) {
      SCOPED_TRACE(c.id);
      DialogControl* control = windows.control(window, c.id);
      ASSERT_NE(control, nullptr);
      if (c.id == kIdStatic) continue;
      if (c.kind != ControlKind::Slider) {
        EXPECT_EQ(control->text(), c.text);
        control->setText("镜像 设置 1234");
        EXPECT_EQ(control->text(), "镜像 设置 1234");
      }
      control->setEnabled(false);
      EXPECT_FALSE(control->enabled());
      control->setEnabled(true);
      EXPECT_TRUE(control->enabled());
      control->setShown(false);
      EXPECT_FALSE(control->shown());
      control->setShown(true);
      EXPECT_TRUE(control->shown());

      const bool holdsState = c.kind == ControlKind::CheckBox || c.kind == ControlKind::ThreeStateCheckBox ||
                              c.kind == ControlKind::RadioButton;
      control->setCheckState(CheckState::Indeterminate);
      EXPECT_EQ(control->checkState(), !holdsState                                 ? CheckState::Unchecked
                                       : c.kind == ControlKind::ThreeStateCheckBox ? CheckState::Indeterminate
                                                                                   : CheckState::Checked);
      control->setChecked(false);
      EXPECT_EQ(control->checkState(), CheckState::Unchecked);
      if (c.kind == ControlKind::Slider) {
        EXPECT_EQ(control->sliderPosition(), 0);
        control->setSliderRange(0, 255);
        control->setSliderPosition(300);
        EXPECT_EQ(control->sliderPosition(), 255);
        control->setSliderPosition(182);
        EXPECT_EQ(control->sliderPosition(), 182);
      }
    }
    windows.showWindow(window, true);
    windows.setCaption(window, "设置 caption");
    EXPECT_EQ(dialog().windowTitle().toStdString(), "设置 caption");
    delete &dialog();
    EXPECT_EQ(windows.control(window, d.controls.front().id), nullptr);
  }
}

TEST_F(QtDialogTest, MainWindowButtonIsACommandAndEscapeCancels) {
  const int result = run(VeldspanDialogTemplate(), [this] {
    click(IDC_MIRROR_800X600);
    QTest::keyClick(&dialog(), Qt::Key_Escape);
  });
  EXPECT_EQ(result, kIdCancel);
  const std::vector<std::pair<int, int>> expected{{IDC_MIRROR_800X600, kBnClicked}, {kIdCancel, kBnClicked}};
  EXPECT_EQ(procedure.commands(), expected);
  EXPECT_EQ(procedure.messages.front().message, kMsgInitDialog);
}

// Boxes toggle and a three-state box cycles unchecked, checked, indeterminate
// before the window hears the click; typing is an edit change; Enter is OK.
TEST_F(QtDialogTest, SettingsBoxesEditAndEnter) {
  std::vector<CheckState> seen;
  const int result = run(AdvancedSettingTemplate(), [&] {
    click(IDC_CHECK1);
    seen.push_back(state(IDC_CHECK1));
    for (int i = 0; i < 3; ++i) {
      click(IDC_MOUSE_TRACK_CTRL);
      seen.push_back(state(IDC_MOUSE_TRACK_CTRL));
    }
    widget(IDC_INTERVAL).setFocus();
    QTest::keyClicks(&widget(IDC_INTERVAL), "30");
    EXPECT_EQ(windows.control(procedure.window, IDC_INTERVAL)->text(), "30");
    QTest::keyClick(&widget(IDC_INTERVAL), Qt::Key_Return);
  });
  EXPECT_EQ(result, kIdOk);
  const std::vector<CheckState> expectedStates{CheckState::Checked, CheckState::Checked,
                                               CheckState::Indeterminate, CheckState::Unchecked};
  EXPECT_EQ(seen, expectedStates);
  const std::vector<std::pair<int, int>> expected{
      {IDC_CHECK1, kBnClicked},         {IDC_MOUSE_TRACK_CTRL, kBnClicked}, {IDC_MOUSE_TRACK_CTRL, kBnClicked},
      {IDC_MOUSE_TRACK_CTRL, kBnClicked}, {IDC_INTERVAL, kEnChange},          {IDC_INTERVAL, kEnChange},
      {kIdOk, kBnClicked}};
  EXPECT_EQ(procedure.commands(), expected);
}

// A radio button checks itself and clears the others of its group only; a
// slider moved by the user is drawn again, which its window hears first.
TEST_F(QtDialogTest, GrayParametersRadioGroupSliderAndOkButton) {
  int drawsBefore = 0;
  bool drawnAgain = false;
  const int result = run(GrayParamTemplate(), [&] {
    windows.control(procedure.window, IDC_PRESET_DARK)->setChecked(true);
    click(IDC_PRESET_LIGHT);
    EXPECT_EQ(state(IDC_PRESET_LIGHT), CheckState::Checked);
    EXPECT_EQ(state(IDC_PRESET_DARK), CheckState::Unchecked);
    click(IDC_PRESET_LIGHT);
    EXPECT_EQ(state(IDC_PRESET_LIGHT), CheckState::Checked);
    EXPECT_TRUE(waitFor([&] { return procedure.count(kMsgNotify, IDC_A2_SLIDER) > 0; }));
    drawsBefore = procedure.count(kMsgNotify, IDC_A2_SLIDER);
    QTest::keyClick(&widget(IDC_A2_SLIDER), Qt::Key_Right);
    EXPECT_EQ(windows.control(procedure.window, IDC_A2_SLIDER)->sliderPosition(), 1);
    drawnAgain = waitFor([&] { return procedure.count(kMsgNotify, IDC_A2_SLIDER) > drawsBefore; });
    click(kIdOk);
  });
  EXPECT_EQ(result, kIdOk);
  EXPECT_TRUE(drawnAgain);
  for (const Recorded& r : procedure.messages) {
    if (r.message == kMsgNotify) {
      EXPECT_EQ(r.lParam, kNmCustomDraw);
    }
  }
  const std::vector<std::pair<int, int>> expected{
      {IDC_PRESET_LIGHT, kBnClicked}, {IDC_PRESET_LIGHT, kBnClicked}, {kIdOk, kBnClicked}};
  EXPECT_EQ(procedure.commands(), expected);
}

// The resolutions and the fit are two groups; Cancel ends the dialog.
TEST_F(QtDialogTest, MirrorResolutionGroupsAndCancelButton) {
  const int result = run(MainScreenMirrorTemplate(), [&] {
    windows.control(procedure.window, IDC_FIT_CENTRE)->setChecked(true);
    click(IDC_FIRST_RESOLUTION);
    click(IDC_FIRST_RESOLUTION + 9);
    EXPECT_EQ(state(IDC_FIRST_RESOLUTION), CheckState::Unchecked);
    EXPECT_EQ(state(IDC_FIRST_RESOLUTION + 9), CheckState::Checked);
    EXPECT_EQ(state(IDC_FIT_CENTRE), CheckState::Checked);
    click(kIdCancel);
  });
  EXPECT_EQ(result, kIdCancel);
}

// A disabled button is no command; the close box is Cancel, and the dialog
// stays until its procedure ends it.
TEST_F(QtDialogTest, InstallDialogDisabledButtonAndCloseBox) {
  bool openAfterClose = false;
  int result = run(InstallDialogTemplate(), [&] {
    windows.control(procedure.window, IDC_INSTALL_NEXT)->setEnabled(false);
    click(IDC_INSTALL_NEXT);
    windows.control(procedure.window, IDC_INSTALL_NEXT)->setEnabled(true);
    click(IDC_INSTALL_NEXT);
    procedure.answer = nullptr;
    dialog().close();
    openAfterClose = dialog().isVisible();
    windows.endDialog(procedure.window, 7);
  });
  EXPECT_EQ(result, 7);
  EXPECT_TRUE(openAfterClose);
  const std::vector<std::pair<int, int>> expected{{IDC_INSTALL_NEXT, kBnClicked}, {kIdCancel, kBnClicked}};
  EXPECT_EQ(procedure.commands(), expected);
}

// Ended during its start-up, a modal dialog is never shown and its loop never runs.
TEST_F(QtDialogTest, DialogEndedAtStartUpReturnsAtOnce) {
  procedure.answer = [this](WindowHandle window, MessageId message, WParam, LParam) -> LParam {
    if (message == kMsgInitDialog) windows.endDialog(window, kIdCancel);
    return 0;
  };
  EXPECT_EQ(windows.runModal(VeldspanDialogTemplate(), 0, procedure), kIdCancel);
  EXPECT_EQ(procedure.messages.size(), 1u);
}

}  // namespace
