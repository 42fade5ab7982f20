/*
 * Drives DrvGetModes against the simulated miniport to check how it sizes, filters and copies
 * video modes into 220-byte DEVMODEW records, and how it fails. Each test fills miniport.modes, or
 * breaks a request, an allocation or the record length. It then calls the function with a null or
 * sized buffer and checks the count returned, the bytes written and the engine's trace.
 */
#include <vector>

#include "display_fixture.h"

namespace {

using ModeListTest = DisplayTest;

// Five usable modes from 8 to 32 bits; the first two, 800x600 at 32 bits and 600x800 at 16, are
// the ones the partial-copy test reads back.
std::vector<VIDEO_MODE_INFORMATION> fiveModes() {
  return {sim::mode(10, 800, 600, 32), sim::mode(11, 600, 800, 16), sim::mode(12, 1600, 1200, 32),
          sim::mode(13, 1200, 1600, 24), sim::mode(14, 1024, 768, 8)};
}

TEST_F(ModeListTest, ANullBufferAsksForTheSizeOfAllModes) {
  miniport.modes = fiveModes();
  // With no buffer the result is the bytes needed for every usable mode: 5 x 220 = 1100.
  EXPECT_EQ(DrvGetModes(miniport.handle(), 0, nullptr), 5u * 220);
  EXPECT_TRUE(engine.traced("Function VDispDrvGetModes , cmodes(5)"));
}

TEST_F(ModeListTest, ABufferOf219BytesHoldsNoRecord) {
  miniport.modes = fiveModes();
  std::vector<BYTE> buffer(219, 0xAB);
  // 219 bytes is one short of a record, so nothing is written and the result is 0.
  EXPECT_EQ(DrvGetModes(miniport.handle(), 219, reinterpret_cast<DEVMODEW*>(buffer.data())), 0u);
  EXPECT_EQ(buffer, std::vector<BYTE>(219, 0xAB));
}

TEST_F(ModeListTest, RoomForTwoOfFiveGetsTheFirstTwo) {
  miniport.modes = fiveModes();
  DEVMODEW records[3];
  std::memset(records, 0xAB, sizeof(records));
  // 540 bytes fit two whole 220-byte records and part of a third; only the two are written, giving
  // 440.
  ASSERT_EQ(DrvGetModes(miniport.handle(), 2 * 220 + 100, records), 440u);

  const DEVMODEW& first = records[0];
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(first.dmDeviceName)), u"VDisp");
  EXPECT_EQ(first.dmSpecVersion, 0x0401);
  EXPECT_EQ(first.dmDriverVersion, 0x0401);
  EXPECT_EQ(first.dmSize, 220);
  EXPECT_EQ(first.dmDriverExtra, 0);
  EXPECT_EQ(first.dmFields, 0x7C0000u);
  EXPECT_EQ(first.dmBitsPerPel, 32u);
  EXPECT_EQ(first.dmPelsWidth, 800u);
  EXPECT_EQ(first.dmPelsHeight, 600u);
  EXPECT_EQ(first.dmDisplayFrequency, 60u);
  EXPECT_EQ(first.dmDisplayFlags, 0u);
  EXPECT_EQ(first.dmLogPixels, 0);
  EXPECT_EQ(records[1].dmPelsWidth, 600u);
  EXPECT_EQ(records[1].dmBitsPerPel, 16u);
  EXPECT_EQ(records[2].dmSize, 0xABAB) << "the third record lies beyond the room given";
}

TEST_F(ModeListTest, KeepsOnlyLinearSinglePlaneGraphicsModes) {
  VIDEO_MODE_INFORMATION fourBit = sim::mode(20, 640, 480, 4);
  VIDEO_MODE_INFORMATION banked = sim::mode(21, 640, 480, 8);
  banked.AttributeFlags |= VIDEO_MODE_BANKED;
  VIDEO_MODE_INFORMATION twoPlanes = sim::mode(22, 640, 480, 16);
  twoPlanes.NumberOfPlanes = 2;
  VIDEO_MODE_INFORMATION text = sim::mode(23, 640, 480, 32);
  text.AttributeFlags = 0;
  miniport.modes = {fourBit, banked, twoPlanes, text, sim::mode(24, 1600, 1200, 32)};

  DEVMODEW records[5];
  // Only mode 24 passes the filter, so a single 220-byte record comes back, though the buffer
  // could hold five.
  ASSERT_EQ(DrvGetModes(miniport.handle(), sizeof(records), records), 220u);
  EXPECT_EQ(records[0].dmPelsWidth, 1600u);
  EXPECT_EQ(records[0].dmBitsPerPel, 32u);
}

TEST_F(ModeListTest, NoUsableModeGivesNothing) {
  VIDEO_MODE_INFORMATION banked = sim::mode(0, 640, 480, 8);
  banked.AttributeFlags |= VIDEO_MODE_BANKED;
  miniport.modes = {banked};
  EXPECT_EQ(DrvGetModes(miniport.handle(), 0, nullptr), 0u);
  EXPECT_TRUE(engine.traced("0 video modes supported!"));
  EXPECT_TRUE(engine.traced("RT_FAILURE rc(0xfffffffd)"));
}

// A miniport that lists no mode, or records of no length: nothing to allocate.
class EmptyModeListTest : public DisplayTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EmptyModeListTest, HasNoUsableMode) {
  if (GetParam()) {
    miniport.modes.clear();
  } else {
    miniport.modeInformationLength = 0;
  }
  // Both setups stop before the mode list is requested or its buffer allocated: the avail-modes
  // request count stays 0, no out-of-memory trace appears, and the device cannot be enabled
  // either.
  EXPECT_EQ(DrvGetModes(miniport.handle(), 0, nullptr), 0u);
  EXPECT_EQ(enablePdev(request(kWidth, kHeight, 32)), nullptr);
  EXPECT_TRUE(engine.traced("0 video modes supported!"));
  EXPECT_FALSE(engine.traced("not enough memory!"));
  EXPECT_EQ(miniport.countOf(IOCTL_VIDEO_QUERY_AVAIL_MODES), 0u);
}

INSTANTIATE_TEST_SUITE_P(Lists, EmptyModeListTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "NoModes" : "NoRecordLength"; });

struct FailureCase {
  const char* name;
  DWORD code;
};

class ModeQueryFailureTest : public DisplayTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ModeQueryFailureTest, AFailedRequestGivesNothing) {
  miniport.modes = fiveModes();
  // The failing request returns error 31, which the trace prints as 0x1f.
  miniport.failures[GetParam().code] = 31;
  EXPECT_EQ(DrvGetModes(miniport.handle(), 0, nullptr), 0u);
  EXPECT_TRUE(engine.traced("winerr(0x1f)!=NO_ERROR"));
  EXPECT_TRUE(engine.traced("RT_FAILURE rc(0xfffffffe)"));
}

INSTANTIATE_TEST_SUITE_P(Requests, ModeQueryFailureTest,
                         ::testing::Values(FailureCase{"Count", IOCTL_VIDEO_QUERY_NUM_AVAIL_MODES},
                                           FailureCase{"Modes", IOCTL_VIDEO_QUERY_AVAIL_MODES}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModeListTest, AnOutOfMemoryModeBufferGivesNothing) {
  miniport.modes = fiveModes();
  // No allocation is allowed to succeed, so the buffer for the mode list cannot be had.
  engine.allocationsBeforeFailure = 0;
  EXPECT_EQ(DrvGetModes(miniport.handle(), 0, nullptr), 0u);
  EXPECT_TRUE(engine.traced("not enough memory!"));
}

// A miniport built against other declarations reports another record length; the
// driver warns and walks the list with the miniport's stride.
class RecordLengthTest : public DisplayTest, public ::testing::WithParamInterface<ULONG> {};

TEST_P(RecordLengthTest, WalksTheListWithTheMiniportsStride) {
  miniport.modes = fiveModes();
  miniport.modeInformationLength = GetParam();
  // Both the reported length and each record's Length use the test stride; records[4] holding the
  // fifth mode (1024 wide, 8 bits) shows the walk stepped by that stride rather than by 80.
  for (auto& m : miniport.modes) m.Length = GetParam();

  DEVMODEW records[5];
  ASSERT_EQ(DrvGetModes(miniport.handle(), sizeof(records), records), 5u * 220);
  EXPECT_EQ(records[4].dmPelsWidth, 1024u);
  EXPECT_EQ(records[4].dmBitsPerPel, 8u);
  EXPECT_TRUE(engine.traced(
      "sizeof(VIDEO_MODE_INFORMATION) differs for miniport and display drivers. Check that both "
      "are compiled with same ddk version!"));
  EXPECT_TRUE(engine.traced("Unexpected mode len " + std::to_string(GetParam()) + " expected 80!"));
}

// 72 bytes still hold every field the filter reads; the walk must not read past the
// last short record.
INSTANTIATE_TEST_SUITE_P(Strides, RecordLengthTest, ::testing::Values(72u, 96u));

}  // namespace
