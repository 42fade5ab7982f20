// Each of our dialog templates made into a real dialog: its controls are there
// with their texts, keep what is set on them, and OK and Cancel end it.

#include <string>

#include "app/veldspan_dialog_template.h"
#include "install/install_dialog_template.h"
#include "platform/win32/utf16.h"
#include "settings/advanced_setting_template.h"
#include "settings/gray_param_template.h"
#include "settings/mirror_configure_template.h"
#include "window_fixture.h"

namespace {

// The template is reached through a function that each test calls itself, and the name becomes the
// suffix of the test instance.
struct TemplateCase {
  const char* name;
  const DialogTemplate& (*dialog)();
};

// Each entry becomes one instance of every TEST_P in this file.
const TemplateCase kTemplates[] = {
    {"MainWindow", VeldspanDialogTemplate},  {"Settings", AdvancedSettingTemplate},
    {"GrayParameters", GrayParamTemplate},  {"MirrorResolutions", MainScreenMirrorTemplate},
    {"Install", InstallDialogTemplate},
};

// The buffer is zeroed and holds at most 255 UTF-16 units plus the terminator, so a longer caption
// is cut. It is converted to UTF-8 so it can be compared with the template's caption.
std::string windowText(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return toUtf8(text);
}

// Sets what the control's kind holds and reads it back.
void setAndReadBack(DialogControl& c, const ControlTemplate& t) {
  // Each kind is given a value it can hold. A two-state box gets Checked and a three-state box
  // gets Indeterminate. A slider gets the range 10..200, so position 250 reads back as 200.
  switch (t.kind) {
    case ControlKind::Edit:
      c.setText("间隔 42");
      EXPECT_EQ(c.text(), "间隔 42");
      break;
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      c.setCheckState(CheckState::Checked);
      EXPECT_EQ(c.checkState(), CheckState::Checked);
      break;
    case ControlKind::ThreeStateCheckBox:
      c.setCheckState(CheckState::Indeterminate);
      EXPECT_EQ(c.checkState(), CheckState::Indeterminate);
      break;
    case ControlKind::Slider:
      c.setSliderRange(10, 200);
      c.setSliderPosition(250);
      EXPECT_EQ(c.sliderPosition(), 200) << "kept inside its range";
      c.setSliderPosition(77);
      EXPECT_EQ(c.sliderPosition(), 77);
      break;
    default:
      // Kinds that hold no check state must read as Unchecked.
      EXPECT_EQ(c.checkState(), CheckState::Unchecked);
      break;
  }
  // Both flags are turned off and back on, so the control ends enabled and shown, as the test's
  // earlier checks expect.
  c.setEnabled(false);
  EXPECT_FALSE(c.enabled());
  c.setEnabled(true);
  EXPECT_TRUE(c.enabled());
  c.setShown(false);
  EXPECT_FALSE(c.shown());
  c.setShown(true);
  EXPECT_TRUE(c.shown());
}

class TemplateTest : public WindowTest, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(TemplateTest, EveryControlIsThereWithItsTextAndKeepsWhatIsSetOnIt) {
  const DialogTemplate& dialog = GetParam().dialog();
  probe.onInit = [&] {
    EXPECT_EQ(windowText(probe.hwnd()), dialog.caption);
    // The test needs no template to have a control with id 4242, so the lookup of a missing id
    // must give null.
    EXPECT_EQ(windows.control(probe.self, 4242), nullptr);
    for (const ControlTemplate& t : dialog.controls) {
      // Controls carrying kIdStatic are skipped; only controls with their own id are looked up.
      if (t.id == kIdStatic) continue;
      SCOPED_TRACE(t.id);
      DialogControl* c = windows.control(probe.self, t.id);
      ASSERT_NE(c, nullptr);
      // A slider's expected text is empty, whatever text its template holds.
      EXPECT_EQ(c->text(), t.kind == ControlKind::Slider ? "" : t.text);
      EXPECT_TRUE(c->enabled());
      EXPECT_TRUE(c->shown());
      setAndReadBack(*c, t);
    }
    // Posted from onInit, so the OK arrives once the modal loop runs, and runModal returns it.
    postCommand(kIdOk);
  };
  EXPECT_EQ(windows.runModal(dialog, 0, probe), kIdOk);
  EXPECT_FALSE(IsWindow(probe.hwnd())) << "a modal dialog goes with its loop";
}

TEST_P(TemplateTest, CancelEndsTheDialogWithItsId) {
  probe.onInit = [&] { postCommand(kIdCancel); };
  EXPECT_EQ(windows.runModal(GetParam().dialog(), 0, probe), kIdCancel);
}

// The width a check box or radio button has for its text: what its box and
// the gap after it (half a digit's width, as the button draws it) leave.
int textRoom(HWND control, HDC dc) {
  // With client width 100 and a digit width of 8, the room is 100 − 13 − 4 = 83 pixels.
  RECT client;
  GetClientRect(control, &client);
  SIZE digit;
  GetTextExtentPoint32W(dc, L"0", 1, &digit);
  constexpr int kBoxPixels = 13;
  return client.right - kBoxPixels - digit.cx / 2;
}

TEST_P(TemplateTest, EveryChoiceShowsItsWholeTextOnOneLine) {
  const DialogTemplate& dialog = GetParam().dialog();
  probe.onInit = [&] {
    for (const ControlTemplate& t : dialog.controls) {
      // Only choices with text are measured; other kinds draw their text differently.
      const bool choice = t.kind == ControlKind::CheckBox || t.kind == ControlKind::RadioButton ||
                          t.kind == ControlKind::ThreeStateCheckBox;
      if (!choice || t.text.empty()) continue;
      const HWND control = GetDlgItem(probe.hwnd(), t.id);
      const HDC dc = GetDC(control);
      // The control's own font is selected into the DC so the measurement matches what it draws.
      // The old object is put back before ReleaseDC.
      const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
      const std::wstring text = toUtf16(t.text);
      SIZE size;
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
      EXPECT_LE(size.cx, textRoom(control, dc)) << t.id << " " << t.text;
      SelectObject(dc, old);
      ReleaseDC(control, dc);
    }
    postCommand(kIdOk);
  };
  EXPECT_EQ(windows.runModal(dialog, 0, probe), kIdOk);
}

INSTANTIATE_TEST_SUITE_P(Templates, TemplateTest, ::testing::ValuesIn(kTemplates),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
