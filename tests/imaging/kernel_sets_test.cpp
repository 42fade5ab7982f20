// Each faster kernel set the processor has gives the portable set's bytes, over
// more threshold sets and screen widths (kernel tails) than the reference test.
#include <string>

#include "imaging_fixture.h"

namespace {

// Includes all-zero and all-255 sets, so the kernels' comparisons meet both ends of the threshold
// range as well as mixed values.
const std::array<std::uint8_t, 6> kThresholdSets[] = {
    {221, 182, 143, 114, 0, 170}, {0, 0, 0, 0, 0, 0}, {255, 255, 255, 255, 255, 255}, {30, 90, 150, 210, 1, 99}};

// Widths that leave differing numbers of pixels after the kernels' whole steps; 1600 is the full
// buffer width.
const int kScreenWidths[] = {1, 17, 1365, 1600};

struct FasterSet {
  const char* name;
  KernelSet set;
};

// Lets gtest show the set's name in parameter output instead of raw bytes.
void PrintTo(const FasterSet& s, std::ostream* os) { *os << s.name; }

class KernelSetMatchesPortable : public ImagingTest, public ::testing::WithParamInterface<FasterSet> {
 protected:
  // The conversion's frame under the portable set and under the set tested.
  void expectSame(const ConversionInfo& c, const std::string& what) {
    // The portable set runs first, so its frame is the expected one. An ASSERT failure here
    // returns only from this helper.
    ASSERT_TRUE(useKernelSet(KernelSet::Portable));
    const std::vector<std::uint8_t> portable = run(c);
    // run refills the frame with the marker both times, so bytes neither set writes also compare
    // equal.
    ASSERT_TRUE(useKernelSet(GetParam().set));
    EXPECT_TRUE(sameBytes(portable, run(c))) << c.name << ", " << what;
  }
};

TEST_P(KernelSetMatchesPortable, EveryConversion) {
  // Skipped rather than failed when the processor cannot run this set.
  if (!kernelSetAvailable(GetParam().set)) GTEST_SKIP() << "processor lacks " << GetParam().name;
  for (const ConversionInfo& c : conversionTable()) {
    for (const auto& t : kThresholdSets) {
      setThresholds(t);
      if (c.anySourceSize()) {
        for (int w : kScreenWidths) {
          // Pairs narrow screens with tall ones: w = 17 gives h = 1189, and w = 1600 gives h = 1.
          const int h = 1201 - w * 3 / 4;
          setScreen(w, h);
          drawPicture(capture(), placeFor(c, w, h), PictureKind::Random);
          expectSame(c, "screen " + std::to_string(w) + "x" + std::to_string(h));
        }
        // Resize conversions see only random pictures, one per screen size, and skip the
        // fixed-size pictures below.
        continue;
      }
      drawPicture(capture(), placeFor(c), PictureKind::Random);
      expectSame(c, "random picture");
      drawPicture(capture(), placeFor(c), PictureKind::Text);
      expectSame(c, "text picture");
    }
  }
}

// The last argument names each instance by its set's name.
INSTANTIATE_TEST_SUITE_P(FasterSets, KernelSetMatchesPortable,
                         ::testing::Values(FasterSet{"Sse41", KernelSet::Sse41}, FasterSet{"Avx2", KernelSet::Avx2},
                                           FasterSet{"Avx512", KernelSet::Avx512}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
