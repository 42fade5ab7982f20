// The primary's sizes offered for the force mode with a chosen size, and the
// check of one size.

#include <gtest/gtest.h>

#include <functional>

#include "displaycfg/display_mode_control.h"
#include "support/sim_session.h"

namespace {

using Sizes = std::vector<std::pair<int, int>>;

// One table row: the modes the primary display is given before the call and the exact sizes
// expected back, in order; name labels the instantiated test and any failure.
struct ListCase {
  const char* name;
  std::vector<DisplayMode> modes;
  std::vector<Resolution> want;
};

// Lets gtest print a failing case as its name instead of the struct's raw bytes.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

std::vector<Resolution> resolutions(const Sizes& sizes) {
  std::vector<Resolution> r;
  for (auto [w, h] : sizes) r.push_back({std::uint32_t(w), std::uint32_t(h)});
  return r;
}

// Distinct sizes growing by 10 on each side from 810 x 610, e.g. steps(3) gives 810 x 610, 820 x
// 620, 830 x 630; steps(20) ends at 1000 x 800, so all twenty qualify and only the cap cuts the
// list to the first sixteen.
Sizes steps(int count) {
  Sizes s;
  for (int i = 0; i < count; ++i) s.push_back({810 + 10 * i, 610 + 10 * i});
  return s;
}

std::vector<DisplayMode> concat(std::vector<DisplayMode> a, const std::vector<DisplayMode>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// By this table a size is listed when both sides exceed 800 x 600, neither exceeds 1600 x 1200,
// and it is not 1600 x 1200 itself: 1024 x 600 and 800 x 1000 touch an edge, while 1601 x 1000 and
// 1000 x 1201 pass one.
const ListCase kListCases[] = {
    {"EachSizeOnceWhateverItsDepth",
     concat(SimDisplays::modeList({{1280, 1024}}, {8, 16, 32}),
            SimDisplays::modeList({{1024, 768}})),
     resolutions({{1280, 1024}, {1024, 768}})},
    {"PanelAndLargerSizesAreNeverListed",
     SimDisplays::modeList({{800, 600},
                            {1600, 1200},
                            {1920, 1080},
                            {1280, 720},
                            {1024, 600},
                            {800, 1000},
                            {1601, 1000},
                            {1600, 1199},
                            {801, 601},
                            {1000, 1201}}),
     resolutions({{1280, 720}, {1600, 1199}, {801, 601}})},
    {"AtMostSixteenInTheirOrder", SimDisplays::modeList(steps(20)), resolutions(steps(16))},
    {"NoModes", {}, {}},
};

class ResolutionList : public ::testing::TestWithParam<ListCase> {
 protected:
  SimSession s;
};

TEST_P(ResolutionList, ListsTheQualifyingSizesOnce) {
  const ListCase& c = GetParam();
  s.sim.displays.primary().modes = c.modes;
  std::array<Resolution, kMaxResolutions> list{};
  const int count = OV_GetMainScreenResList(list);
  EXPECT_EQ(std::vector<Resolution>(list.begin(), list.begin() + count), c.want);
  // The warning must appear exactly when the list is full, so the twenty-size row expects it and
  // every other row forbids it.
  EXPECT_EQ(s.logged(" Info: ****** warning: already get the max resolution(16) from main.\n"),
            count == kMaxResolutions);
}

INSTANTIATE_TEST_SUITE_P(Modes, ResolutionList, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With the simulator's defaults, 800 x 600 and 1600 x 1200 are modes of the primary and 600 x 800
// belongs only to another display; once the primary is removed, neither the check nor the list
// finds anything.
TEST(ResolutionCheck, FindsExactSizesOfThePrimaryOnly) {
  SimSession s;
  EXPECT_EQ(OV_CheckMainScreenRes(800, 600), kOk);
  EXPECT_EQ(OV_CheckMainScreenRes(1600, 1200), kOk);
  EXPECT_EQ(OV_CheckMainScreenRes(1366, 768), kErrModeUnavailable);
  EXPECT_EQ(OV_CheckMainScreenRes(600, 800),
            kErrModeUnavailable);  // the mirror's, not the primary's
  s.sim.displays.removeDevice(SimDisplays::kPrimaryName);
  EXPECT_EQ(OV_CheckMainScreenRes(800, 600), kErrModeUnavailable);
  std::array<Resolution, kMaxResolutions> list{};
  EXPECT_EQ(OV_GetMainScreenResList(list), 0);
}

}  // namespace
