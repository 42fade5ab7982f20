// The row conversion the screen retrievals use: the fast form gives the
// portable form's bytes for every length, tails included, and writes nothing
// past the row.

#include "platform/bgr_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BgrRows, FastFormMatchesThePortableOneAtEveryLength) {
  std::vector<std::uint32_t> pixels(70);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0x9E3779B9u * std::uint32_t(i + 1);
  for (int count : {0, 1, 3, 15, 16, 17, 31, 32, 33, 70}) {
    std::vector<std::uint8_t> fast(3 * 70 + 4, 0xEE), portable(fast);
    pixelsToBgrLine(pixels.data(), count, fast.data());
    pixelsToBgrLinePortable(pixels.data(), count, portable.data());
    EXPECT_EQ(fast, portable) << count << " pixels";
  }
  std::uint8_t one[4] = {0, 0, 0, 0xEE};
  pixelsToBgrLinePortable(pixels.data(), 1, one);
  EXPECT_EQ(one[0], 0xB9);  // blue: the low byte
  EXPECT_EQ(one[2], 0x37);  // red
  EXPECT_EQ(one[3], 0xEE);
}

}  // namespace
