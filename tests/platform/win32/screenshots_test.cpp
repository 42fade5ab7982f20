// Pictures of the main window and the three settings dialogs as the system
// draws them, written to screenshots/ for a person to look at (the Chinese
// texts must be readable, not boxes).

#include <string>

#include "app/veldspan_dialog_template.h"
#include "settings/advanced_setting_template.h"
#include "settings/gray_param_template.h"
#include "settings/mirror_configure_template.h"
#include "window_fixture.h"
#include "window_picture.h"

namespace {

struct Shot {
  const char* name;
  const DialogTemplate& (*dialog)();
  // Texts the dialog's own start-up would put in, so the picture looks as the user sees it.
  std::vector<std::pair<int, std::string>> texts;
};

const Shot kShots[] = {
    {"main-window", VeldspanDialogTemplate, {}},
    {"settings", AdvancedSettingTemplate, {{IDC_INTERVAL, "15"}, {IDC_FIT_TEXT, "强制图像居中模式（默认）"},
                                           {IDC_FIT_SIZE, "分辨率 : 1600 x 1200"}}},
    {"gray-parameters", GrayParamTemplate, {{IDC_WHITE_EDIT, "221"}, {IDC_LIGHT_GRAY_EDIT, "182"},
                                            {IDC_DARK_GRAY_EDIT, "143"}, {IDC_BLACK_EDIT, "114"},
                                            {IDC_A2_EDIT, "170"}}},
    {"mirror-resolutions", MainScreenMirrorTemplate, {{IDC_FIRST_RESOLUTION, "1920 x 1080"},
                                                      {IDC_FIRST_RESOLUTION + 1, "1600 x 1200"},
                                                      {IDC_FIRST_RESOLUTION + 2, "1280 x 1024"},
                                                      {IDC_FIRST_RESOLUTION + 3, "800 x 600"}}},
};

class ScreenshotTest : public WindowTest, public ::testing::WithParamInterface<Shot> {};

TEST_P(ScreenshotTest, TheDialogIsDrawnAndWrittenAsAPicture) {
  const Shot& shot = GetParam();
  WindowPicture picture;
  int ticks = 0;
  probe.onInit = [&] {
    for (const auto& [id, text] : shot.texts) windows.control(probe.self, id)->setText(text);
    windows.setTimer(probe.self, 1, 20);
  };
  // Shown and drawn by the second tick.
  probe.onMessage = [&](MessageId m, WParam w, LParam) {
    if (m != kMsgTimer || w != 1 || ++ticks < 2) return;
    windows.killTimer(probe.self, 1);
    windows.showWindow(probe.self, true);
    RedrawWindow(probe.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    picture = captureWindow(probe.hwnd());
    postCommand(kIdOk);
  };
  ASSERT_EQ(windows.runModal(shot.dialog(), 0, probe), kIdOk);

  ASSERT_GT(picture.width, 0);
  bool drawn = false;
  for (std::uint8_t byte : picture.rgb) drawn = drawn || byte != picture.rgb[0];
  EXPECT_TRUE(drawn) << "not a single colour";
  CreateDirectoryW(L"screenshots", nullptr);
  EXPECT_TRUE(writePng(picture, std::string("screenshots/") + shot.name + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ScreenshotTest, ::testing::ValuesIn(kShots), [](const auto& info) {
  std::string name = info.param.name;
  std::erase(name, '-');
  return name;
});

}  // namespace
