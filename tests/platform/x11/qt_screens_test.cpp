// Pictures of the main window, the three settings dialogs and the install
// dialog as Qt draws them, filled as the program fills them, for a person to
// look at.

#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/veldspan_dialog_template.h"
#include "install/install_dialog_template.h"
#include "platform/x11/qt_window_system.h"
#include "qt_test_support.h"
#include "settings/advanced_setting_template.h"
#include "settings/gray_param_template.h"
#include "settings/mirror_configure_template.h"

namespace {

// One control's look in a picture; every fill also sets the check state and visibility, so a fill
// giving only a text leaves the control unchecked and shown.
struct Fill {
  int id;
  const char* text;  // nullptr: leave the text
  CheckState state = CheckState::Unchecked;
  bool shown = true;
};

// One picture: its file name in the screens directory, the template to build, the fills, then
// slider (id, position) pairs.
struct Screen {
  const char* file;
  const DialogTemplate& (*make)();
  std::vector<Fill> fills;
  std::vector<std::pair<int, int>> sliders;  // id, position
};

// The main window and the install dialog are drawn as their templates leave them.
const Screen kScreens[] = {
    {"main-window.png", VeldspanDialogTemplate, {}, {}},
    {"settings.png",
     AdvancedSettingTemplate,
     {{IDC_CHECK1, nullptr, CheckState::Checked},
      {IDC_INTERVAL, "15"},
      {IDC_CHECK2, nullptr, CheckState::Checked},
      {IDC_MOUSE_TRACK_CTRL, nullptr, CheckState::Indeterminate},
      {IDC_RADIO1, nullptr, CheckState::Unchecked, false},
      {IDC_RADIO2, nullptr, CheckState::Unchecked, false},
      {IDC_FIT_TEXT, "强制图像居中模式（默认）"},
      {IDC_FIT_SIZE, "分辨率 : 1600 x 1200"}},
     {}},
    {"gray-parameters.png",
     GrayParamTemplate,
     {{IDC_PRESET_MODERATE, nullptr, CheckState::Checked},
      {IDC_WHITE_EDIT, "221"},
      {IDC_LIGHT_GRAY_EDIT, "182"},
      {IDC_DARK_GRAY_EDIT, "143"},
      {IDC_BLACK_EDIT, "114"},
      {IDC_A2_EDIT, "170"}},
     {{IDC_WHITE_SLIDER, 221}, {IDC_LIGHT_GRAY_SLIDER, 182}, {IDC_DARK_GRAY_SLIDER, 143},
      {IDC_BLACK_SLIDER, 114}, {IDC_A2_SLIDER, 170}}},
    {"mirror-resolutions.png",
     MainScreenMirrorTemplate,
     {{IDC_FIRST_RESOLUTION, "1920 x 1200", CheckState::Checked},
      {IDC_FIRST_RESOLUTION + 1, "1920 x 1080"},
      {IDC_FIRST_RESOLUTION + 2, "1600 x 1200"},
      {IDC_FIRST_RESOLUTION + 3, "1280 x 1024"},
      {IDC_FIRST_RESOLUTION + 4, "1024 x 768"},
      {IDC_FIRST_RESOLUTION + 5, "800 x 600"},
      {IDC_FIT_CENTRE, nullptr, CheckState::Checked}},
     {}},
    {"install.png", InstallDialogTemplate, {}, {}},
};

// Each pass builds a window from a template, fills it, shows it, waits until it is exposed, grabs
// it and saves a PNG, then deletes it, so every picture starts from a fresh window.
TEST(QtScreensTest, MainWindowAndDialogsArePictured) {
  FakeRawInput input;
  FakeDeviceMonitor devices;
  FakePowerMonitor power;
  QtWindowSystem windows{input, devices, power};
  ASSERT_TRUE(QDir().mkpath(KELVARO_SCREENS_DIR));
  for (const Screen& s : kScreens) {
    // Names the picture in any failure inside the pass.
    SCOPED_TRACE(s.file);
    RecordingProcedure procedure;
    const DialogTemplate& d = s.make();
    const WindowHandle window = windows.createModeless(d, 0, procedure);
    // Resolution buttons the program leaves without a text are hidden.
    for (const ControlTemplate& c : d.controls) {
      if (c.kind == ControlKind::RadioButton && c.text.empty()) windows.control(window, c.id)->setShown(false);
    }
    for (const Fill& f : s.fills) {
      DialogControl* c = windows.control(window, f.id);
      if (f.text) c->setText(f.text);
      c->setCheckState(f.state);
      c->setShown(f.shown);
    }
    for (const auto& [id, position] : s.sliders) {
      // The range is set before the position, as a position is held inside the current range: 300
      // on 0 to 255 reads back as 255.
      windows.control(window, id)->setSliderRange(0, 255);
      windows.control(window, id)->setSliderPosition(position);
    }
    windows.showWindow(window, true);
    QWidget* widget = QWidget::find(static_cast<WId>(window));
    // Waiting for exposure before grabbing lets the picture hold what Qt drew.
    ASSERT_TRUE(waitFor([&] { return widget->windowHandle()->isExposed(); }));
    const QPixmap picture = widget->grab();
    // The grab must be wider and taller than the template's own width and height numbers.
    EXPECT_GT(picture.width(), d.width);
    EXPECT_GT(picture.height(), d.height);
    EXPECT_TRUE(picture.save(QDir(KELVARO_SCREENS_DIR).filePath(s.file), "PNG"));
    // Deleting the widget closes this window before the next template is opened.
    delete widget;
  }
}

}  // namespace
