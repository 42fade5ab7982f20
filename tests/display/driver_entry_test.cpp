/*
 * Checks the function table DrvEnableDriver hands the engine: for each engine version, the
 * record's driver version, its 24 entries and which function fills the last slot. It also checks
 * that a record too short to hold is refused. The parameterised suite runs one table check per
 * engine case, and every check reads the trace the fixture's engine collects.
 */
#include <vector>

#include "display_fixture.h"

namespace {

using DriverEntryTest = DisplayTest;

// Converts any driver entry point to PFN through a plain function-pointer type, so a table entry
// can be compared with the address of the function it should hold.
template <typename F>
PFN asPfn(F* function) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

// The 23 functions both tables list, in their order.
const std::vector<ULONG> kCommonIndices = {41, 0, 1, 2, 3, 4, 5, 31, 14, 15, 17, 23,
                                           40, 18, 20, 19, 12, 13, 29, 30, 8, 22, 24};

// One engine version, the driver version expected back, and the index and function of the one
// entry the tables do not share.
struct EngineCase {
  const char* name;
  ULONG engineVersion;
  ULONG driverVersion;
  ULONG lastIndex;
  PFN lastFunction;
};

class EngineVersionTest : public DisplayTest, public ::testing::WithParamInterface<EngineCase> {};

TEST_P(EngineVersionTest, HandsOutTheTableOfItsEngine) {
  const EngineCase& c = GetParam();
  DRVENABLEDATA ded{};
  ASSERT_TRUE(DrvEnableDriver(c.engineVersion, sizeof(ded), &ded));
  EXPECT_EQ(ded.iDriverVersion, c.driverVersion);
  ASSERT_EQ(ded.c, 24u);
  std::vector<ULONG> indices;
  // Only the first 23 slots are compared with the shared list; slot 23 is checked against the
  // engine's own case below.
  for (ULONG i = 0; i < 23; ++i) indices.push_back(ded.pdrvfn[i].iFunc);
  EXPECT_EQ(indices, kCommonIndices);
  EXPECT_EQ(ded.pdrvfn[0].pfn, asPfn(&DrvGetModes));
  EXPECT_EQ(ded.pdrvfn[23].iFunc, c.lastIndex);
  EXPECT_EQ(ded.pdrvfn[23].pfn, c.lastFunction);
  EXPECT_TRUE(engine.traced("iEngineVersion=0X" + std::string(c.name) + ", cj=16"));
}

// The 0x60000 engine is answered with the 0x30000 table and version, like the 0x30000 engine
// itself.
INSTANTIATE_TEST_SUITE_P(
    Engines, EngineVersionTest,
    ::testing::Values(EngineCase{"020000", 0x20000, 0x20000, 6, asPfn(&DrvOffset)},
                      EngineCase{"030000", 0x30000, 0x30000, 87, asPfn(&DrvNotify)},
                      EngineCase{"060000", 0x60000, 0x30000, 87, asPfn(&DrvNotify)}),
    [](const auto& info) { return "Engine" + std::to_string(info.param.engineVersion); });

TEST_F(DriverEntryTest, RefusesARecordShorterThanSixteenBytesWithoutWritingIt) {
  // The fields are filled with marker values so that any write to a refused record would show.
  DRVENABLEDATA ded{0xAAAA, 0xBBBB, nullptr};
  EXPECT_FALSE(DrvEnableDriver(kWindowsXp, 15, &ded));
  EXPECT_EQ(ded.iDriverVersion, 0xAAAAu);
  EXPECT_EQ(ded.c, 0xBBBBu);
  EXPECT_EQ(ded.pdrvfn, nullptr);
  EXPECT_TRUE(engine.traced("cj<16, terminating\n"));
}

}  // namespace
