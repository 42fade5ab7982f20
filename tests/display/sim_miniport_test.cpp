// The simulated miniport refuses what a miniport refuses, so a fault of the driver
// cannot hide behind it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim/sim_miniport.h"

namespace {

// Sends one request and keeps only its status; the returned byte count is dropped, and requests
// with no answer pass no output buffer.
DWORD send(sim::Miniport& miniport, DWORD code, const void* pvIn, DWORD cjIn, void* pvOut = nullptr,
           DWORD cjOut = 0) {
  DWORD cjReturned = 0;
  return miniport.control(code, pvIn, cjIn, pvOut, cjOut, &cjReturned);
}

struct ShapeCase {
  const char* name;
  ULONG width;
  ULONG height;
  ULONG widthInBytes;
  int cjSlack;  // bytes beyond (or short of) what the shape needs
  // Whether the miniport must take the shape; a taken shape is stored whole and makes the pointer
  // visible.
  bool accepted;
};

class PointerShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PointerShapeTest, TakesOnlyShapesWithinTheMaximaThatTheBufferHolds) {
  const ShapeCase& c = GetParam();
  sim::Miniport miniport;
  // Pointer maxima of 32 by 32, so TooWide at 33 columns and TooTall at 33 rows fall outside them.
  miniport.pointerCaps = {VIDEO_MODE_COLOR_POINTER, 32, 32, 0, 0};
  // AND mask bytes are whole bytes a row times the rows: 3 x 3 gives 1 x 3 = 3, and 32 x 32 gives
  // 4 x 32 = 128.
  const size_t cjAnd = (c.width + 7) / 8 * c.height;
  // A 24-byte header, then the mask rounded up to 4 bytes, then 4 bytes a pixel: 3 x 3 gives 24 +
  // 4 + 36 = 64 and 32 x 32 gives 24 + 128 + 4096 = 4248, so ShortBuffer's slack of -1 leaves
  // 4247.
  const size_t cjShape = 24 + ((cjAnd + 3) & ~size_t{3}) + c.width * 4 * c.height;
  std::vector<BYTE> buffer(cjShape + c.cjSlack, 0);
  // widthInBytes must match rows of 32-bit pixels: MaskSizedRows gives 2, the mask's row width for
  // 16 columns, where 16 x 4 = 64 is needed.
  const VIDEO_POINTER_ATTRIBUTES header{VIDEO_MODE_COLOR_POINTER, c.width, c.height,
                                        c.widthInBytes, 7, 0, 0, {}};
  std::memcpy(buffer.data(), &header, 24);

  const DWORD status = send(miniport, IOCTL_VIDEO_SET_POINTER_ATTR, buffer.data(),
                            static_cast<DWORD>(buffer.size()));
  EXPECT_EQ(status, c.accepted ? NO_ERROR : sim::kErrorInvalidParameter);
  // A refused shape leaves no stored attributes and the pointer hidden.
  EXPECT_EQ(miniport.pointerAttributes.size(), c.accepted ? buffer.size() : 0u);
  EXPECT_EQ(miniport.pointerVisible, c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PointerShapeTest,
    ::testing::Values(ShapeCase{"Largest", 32, 32, 128, 0, true},
                      ShapeCase{"SpareBytes", 3, 3, 12, 100, true},
                      ShapeCase{"TooWide", 33, 1, 132, 0, false},
                      ShapeCase{"TooTall", 1, 33, 4, 0, false},
                      ShapeCase{"MaskSizedRows", 16, 16, 2, 0, false},
                      ShapeCase{"ShortBuffer", 32, 32, 128, -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimMiniportMapping, EachMapRequestIsAMappingOfItsOwn) {
  sim::Miniport miniport;
  miniport.modes = {sim::mode(0, 8, 8, 32)};
  // A null address, so the miniport picks where each mapping lies.
  VIDEO_MEMORY request{nullptr};
  VIDEO_MEMORY_INFORMATION first{};
  VIDEO_MEMORY_INFORMATION second{};
  ASSERT_EQ(send(miniport, IOCTL_VIDEO_MAP_VIDEO_MEMORY, &request, sizeof(request), &first,
                 sizeof(first)), NO_ERROR);
  ASSERT_EQ(send(miniport, IOCTL_VIDEO_MAP_VIDEO_MEMORY, &request, sizeof(request), &second,
                 sizeof(second)), NO_ERROR);
  EXPECT_NE(first.VideoRamBase, second.VideoRamBase);
  EXPECT_EQ(miniport.liveMappings(), 2u);

  VIDEO_MEMORY unmapFirst{first.VideoRamBase};
  EXPECT_EQ(send(miniport, IOCTL_VIDEO_UNMAP_VIDEO_MEMORY, &unmapFirst, sizeof(unmapFirst)),
            NO_ERROR);
  EXPECT_TRUE(miniport.mappings[1]->live);
  EXPECT_EQ(send(miniport, IOCTL_VIDEO_UNMAP_VIDEO_MEMORY, &unmapFirst, sizeof(unmapFirst)),
            sim::kErrorInvalidParameter) << "already unmapped";
  // Four bytes into the second mapping: an unmap must name a mapping's start exactly.
  VIDEO_MEMORY unmapInside{static_cast<BYTE*>(second.VideoRamBase) + 4};
  EXPECT_EQ(send(miniport, IOCTL_VIDEO_UNMAP_VIDEO_MEMORY, &unmapInside, sizeof(unmapInside)),
            sim::kErrorInvalidParameter) << "not the start of a mapping";
  EXPECT_EQ(miniport.liveMappings(), 1u);
  // Refused requests are recorded too, with the error they were answered with.
  EXPECT_EQ(miniport.requests.back().status, sim::kErrorInvalidParameter);
}

}  // namespace
