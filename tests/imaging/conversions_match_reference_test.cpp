// Every conversion, under every kernel set the processor has, against the plain
// model of reference_conversions.cpp: whole frame buffers, byte for byte.
#include <string>
#include <tuple>

#include "imaging_fixture.h"
#include "reference_conversions.h"

namespace {

// Six threshold bytes handed both to the code under test and to the reference; name only labels
// failures.
struct ThresholdSet {
  const char* name;
  std::array<std::uint8_t, 6> t;
};

// Besides the defaults, one set that is not in falling order and one with the byte extremes, so
// the comparison covers unordered and boundary thresholds.
const ThresholdSet kThresholdSets[] = {
    {"default", {221, 182, 143, 114, 0, 170}},
    {"out of order, spare set", {100, 200, 90, 180, 255, 60}},
    {"extremes", {255, 254, 1, 0, 9, 255}},
};

struct ScreenSize {
  int w, h;
};

// Stretch-fit screens: the usual wide one, exact halves, and an odd width that
// leaves kernel tails.
const ScreenSize kScreens[] = {{1366, 768}, {800, 600}, {1023, 1199}};

// Portable breaks out of the switch to the final return, which also gives every path a return
// value.
const char* setName(KernelSet s) {
  switch (s) {
    case KernelSet::Avx512: return "AVX-512";
    case KernelSet::Avx2: return "AVX2";
    case KernelSet::Sse41: return "SSE4.1";
    case KernelSet::Portable: break;
  }
  return "portable";
}

class ConversionMatchesReference
    : public ImagingTest,
      public ::testing::WithParamInterface<std::tuple<std::string_view, PictureKind>> {
 protected:
  void check(const ConversionInfo& c, const ThresholdSet& ts, ScreenSize screen) {
    setThresholds(ts.t);
    setScreen(screen.w, screen.h);
    drawPicture(capture(), placeFor(c, screen.w, screen.h), std::get<1>(GetParam()));
    // The reference writes into a buffer prefilled with kUntouched, so the bytes a conversion must
    // leave alone are compared as well as the ones it writes.
    std::vector<std::uint8_t> expected(kFrameBufferSize, kUntouched);
    referenceConvert(c.name, {capture(), ts.t.data(), screen.w, screen.h}, expected.data());
    for (KernelSet set : kKernelSetsFastestFirst) {
      // Kernel sets the processor lacks are skipped; each supported one must produce the reference
      // bytes.
      if (!useKernelSet(set)) continue;
      EXPECT_TRUE(sameBytes(expected, run(c)))
          << setName(set) << " kernels, thresholds " << ts.name << ", screen " << screen.w << "x" << screen.h;
    }
  }
};

TEST_P(ConversionMatchesReference, WholeFrameBuffer) {
  const ConversionInfo* c = findConversion(std::get<0>(GetParam()));
  ASSERT_NE(c, nullptr);
  for (const ThresholdSet& ts : kThresholdSets) {
    // Fixed-size conversions run once per threshold set with a 0 x 0 screen; only the any-size
    // ones go through every screen in kScreens.
    if (!c->anySourceSize()) {
      check(*c, ts, {0, 0});
      continue;
    }
    for (ScreenSize screen : kScreens) check(*c, ts, screen);
  }
}

std::vector<std::string_view> allNames() {
  std::vector<std::string_view> names;
  // The parameters come from the registry, so each registered conversion is run under all four
  // picture kinds.
  for (const ConversionInfo& c : conversionTable()) names.push_back(c.name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(AllConversions, ConversionMatchesReference,
                         ::testing::Combine(::testing::ValuesIn(allNames()),
                                            ::testing::Values(PictureKind::Random, PictureKind::Text,
                                                              PictureKind::Gradients, PictureKind::Uniform)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)) + "_" +
                                  std::string(pictureName(std::get<1>(info.param)));
                         });

}  // namespace
