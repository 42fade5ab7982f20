/*
 * Checks the tray menu that BuildTrayMenu builds from a TrayMenuState and from a callback that
 * says whether the display offers a size. Each table case turns the menu into command strings,
 * with a star on a checked item, and compares them with the expected list. The callback also
 * records which sizes it was asked about. Two further tests pin the nine item texts in their
 * order, and the greyed extension items shown when a reason for their absence is set.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "app/tray_menu_rules.h"

namespace {

// Menu items written as "command" or "command*" (checked).
using Items = std::vector<std::string>;

// has800x600 and has1600x1200 are what the size callback answers for a width of 800 and a width of
// 1600.
struct Case {
  const char* why;
  TrayMenuState state;
  bool has800x600;
  bool has1600x1200;
  Items expected;
};

// As the text test shows, 1032 and 1037 are mirror 800x600 and mirror 1600x1200, and 1030, 1031,
// 1033 and 1035 are the four extension sizes. 1040 is the multi-resolution settings, 1036 is
// settings and 1029 is exit, and these last three appear in every case.
const Case kCases[] = {
    {"before any mode: available mirror items and all four extensions, nothing checked",
     {0, 0, 0}, true, true, {"1032", "1037", "1030", "1031", "1033", "1035", "1040", "1036", "1029"}},
    {"parked after a removal, only 800x600 available",
     {3, 0, 0}, true, false, {"1032", "1030", "1031", "1033", "1035", "1040", "1036", "1029"}},
    {"mirror 800x600 keeps its checked item even when the display no longer lists it",
     {1, 1, 0}, false, false, {"1032*", "1030", "1031", "1033", "1035", "1040", "1036", "1029"}},
    {"mirror 1600x1200 offers 800x600 where available and checks itself",
     {1, 3, 0}, true, true, {"1032", "1037*", "1030", "1031", "1033", "1035", "1040", "1036", "1029"}},
    {"mirror 1600x1200 without 800x600 on the display",
     {1, 3, 0}, false, true, {"1037*", "1030", "1031", "1033", "1035", "1040", "1036", "1029"}},
    {"mirror with another size offers no mirror items",
     {1, 2, 0}, true, true, {"1030", "1031", "1033", "1035", "1040", "1036", "1029"}},
    {"extension 600x800 checks its item", {2, 2, 0}, true, true,
     {"1032", "1037", "1030", "1031*", "1033", "1035", "1040", "1036", "1029"}},
    {"extension 1200x1600 checks its item", {2, 4, 0}, false, false,
     {"1030", "1031", "1033", "1035*", "1040", "1036", "1029"}},
    {"extension after a failed switch (disp_mode 0) offers no extension items", {2, 0, 0}, true,
     true, {"1032", "1037", "1040", "1036", "1029"}},
    {"a fitted primary checks the mirror settings", {1, 3, 2}, false, false,
     {"1030", "1031", "1033", "1035", "1040*", "1036", "1029"}},
};

class TrayMenuRulesTest : public ::testing::TestWithParam<Case> {};

TEST_P(TrayMenuRulesTest, ItemsAndChecksFollowTheModes) {
  const Case& c = GetParam();
  std::vector<std::string> asked;
  const PopupMenu menu = BuildTrayMenu(c.state, [&](int w, int h) {
    asked.push_back(std::to_string(w) + "x" + std::to_string(h));
    return (w == 800 && c.has800x600) || (w == 1600 && c.has1600x1200);
  });
  Items items;
  for (const MenuItem& m : menu) items.push_back(std::to_string(m.command) + (m.checked ? "*" : ""));
  EXPECT_EQ(items, c.expected) << c.why;
  // With mirror 800x600 already in effect, its item stays listed and checked without any check, so
  // the builder must not ask the callback about that size.
  if (c.state.capMode == 1 && c.state.dispMode == 1) {
    EXPECT_THAT(asked, ::testing::Not(::testing::Contains("800x600"))) << "no test for the mode in effect";
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, TrayMenuRulesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(TrayMenuTexts, ItemsCarryTheirTexts) {
  const PopupMenu menu = BuildTrayMenu({0, 0, 0}, [](int, int) { return true; });
  std::vector<std::string> texts;
  for (const MenuItem& m : menu) texts.push_back(m.text);
  EXPECT_THAT(texts, ::testing::ElementsAre("镜像-800x600", "镜像-1600x1200", "扩展-800x600",
                                            "扩展-600x800", "扩展-1600x1200", "扩展-1200x1600",
                                            "多分辨率(镜像)设置", "设置", "退出"));
}

TEST(TrayMenuWithoutExtension, TheExtensionItemsAreGreyedAndTheReasonFollowsThem) {
  TrayMenuState state{0, 0, 0, "no virtual display here"};
  const PopupMenu menu = BuildTrayMenu(state, [](int, int) { return true; });
  Items items;
  for (const MenuItem& m : menu) items.push_back(std::to_string(m.command) + (m.enabled ? "" : "-"));
  // The disabled item with command 0 sits right after the four greyed extension items, and the
  // reason is its text.
  EXPECT_EQ(items, (Items{"1032", "1037", "1030-", "1031-", "1033-", "1035-", "0-", "1040", "1036", "1029"}));
  EXPECT_EQ(menu[6].text, "no virtual display here");
  // An empty reason means the extension is available, so every item comes back enabled.
  state.extensionUnavailable.clear();
  for (const MenuItem& m : BuildTrayMenu(state, [](int, int) { return true; })) {
    EXPECT_TRUE(m.enabled) << m.text;
  }
}

}  // namespace
