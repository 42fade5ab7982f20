// The PNG decoder against files of every layout: the same picture gives the
// same pixels whatever its format, and only the part asked for is decoded.
#include <gmock/gmock.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/contract/png_decoder_contract.h"
#include "platform/posix/png_decoder.h"
#include "support/png_writer.h"

namespace {

class PngDecoderTest : public ::testing::Test {
 protected:
  PngDecoderTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pngdecoder-XXXXXX").string();
    dir_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~PngDecoderTest() override { std::filesystem::remove_all(dir_); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  PngDecoder decoder;

 private:
  std::string dir_;
};

// Every 8-bit value once per channel, in a different order in each channel.
constexpr int kRampWidth = 256;
constexpr int kRampHeight = 3;
std::uint8_t rampValue(int x, int y, int channel) {
  return static_cast<std::uint8_t>(x * (1 + 2 * channel) + 85 * y);
}

// Index of the first byte that differs (or of the end of the shorter), or -1.
long firstDifference(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want) {
  const auto diff = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  return diff.first == got.end() && diff.second == want.end() ? -1 : diff.first - got.begin();
}

TEST_F(PngDecoderTest, EveryLayoutOfOnePictureGivesTheSamePixels) {
  struct Case {
    const char* name;
    int bitDepth;
    int colorType;
    bool interlaced;
    bool gray;  // the picture is the ramp of channel 0 in every channel
  };
  const Case cases[] = {
      {"8-bit RGB", 8, PNG_COLOR_TYPE_RGB, false, false},
      {"16-bit RGB", 16, PNG_COLOR_TYPE_RGB, false, false},
      {"8-bit RGBA", 8, PNG_COLOR_TYPE_RGB_ALPHA, false, false},
      {"16-bit RGBA", 16, PNG_COLOR_TYPE_RGB_ALPHA, false, false},
      {"16-bit RGB interlaced", 16, PNG_COLOR_TYPE_RGB, true, false},
      {"8-bit gray", 8, PNG_COLOR_TYPE_GRAY, false, true},
      {"16-bit gray", 16, PNG_COLOR_TYPE_GRAY, false, true},
      {"16-bit gray and alpha", 16, PNG_COLOR_TYPE_GRAY_ALPHA, false, true},
      {"8-bit palette", 8, PNG_COLOR_TYPE_PALETTE, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int scale = c.bitDepth == 16 ? 257 : 1;  // 0x80 is 0x8080 at 16 bits
    const bool alpha = c.colorType & PNG_COLOR_MASK_ALPHA;
    const int colours = c.gray ? 1 : 3;
    ASSERT_TRUE(writeTestPng(path("p.png"), {kRampWidth, kRampHeight, c.bitDepth, c.colorType, c.interlaced},
                             [&](int y, std::vector<std::uint16_t>& s) {
                               std::size_t i = 0;
                               for (int x = 0; x < kRampWidth; ++x) {
                                 for (int ch = 0; ch < colours; ++ch) s[i++] = rampValue(x, y, ch) * scale;
                                 if (alpha) s[i++] = std::uint16_t(x * scale);
                               }
                             }));
    Picture picture;
    ASSERT_TRUE(decoder.decodePng(path("p.png"), picture, 1600, 1200));
    EXPECT_EQ(picture.width, kRampWidth);
    EXPECT_EQ(picture.height, kRampHeight);
    std::vector<std::uint8_t> expected;
    for (int y = 0; y < kRampHeight; ++y) {
      for (int x = 0; x < kRampWidth; ++x) {
        for (const int channel : {2, 1, 0}) expected.push_back(rampValue(x, y, c.gray ? 0 : channel));
      }
    }
    EXPECT_EQ(firstDifference(picture.bgr, expected), -1);
  }
}

// A gAMA chunk counts at both depths alike: linear-light mid gray is lighter.
TEST_F(PngDecoderTest, AGammaChunkCountsAtEveryBitDepth) {
  std::uint8_t decoded[2] = {};
  for (const int depth : {8, 16}) {
    const std::uint16_t mid = depth == 16 ? 0x8080 : 0x80;
    ASSERT_TRUE(writeTestPng(path("g.png"), {1, 1, depth, PNG_COLOR_TYPE_GRAY, false, 1.0},
                             [&](int, std::vector<std::uint16_t>& s) { s[0] = mid; }));
    Picture picture;
    ASSERT_TRUE(decoder.decodePng(path("g.png"), picture, 1, 1));
    decoded[depth / 16] = picture.bgr[0];
  }
  EXPECT_GT(decoded[0], 0xB0);
  EXPECT_NEAR(decoded[0], decoded[1], 1);
}

// The size comes from the header; only the rows and columns asked for are kept.
TEST_F(PngDecoderTest, OnlyTheTopLeftPartAskedForIsDecoded) {
  const auto pattern = [](int x, int y) { return std::uint16_t((x * 3 + y * 5) & 0xFF); };
  struct Case {
    const char* name;
    int width, height;
    bool interlaced;
  };
  const Case cases[] = {{"plain", 4000, 3000, false}, {"interlaced", 2000, 1500, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writeTestPng(path("big.png"), {c.width, c.height, 8, PNG_COLOR_TYPE_GRAY, c.interlaced},
                             [&](int y, std::vector<std::uint16_t>& s) {
                               for (int x = 0; x < c.width; ++x) s[x] = pattern(x, y);
                             }));
    int width = 0, height = 0;
    ASSERT_TRUE(decoder.readPngSize(path("big.png"), width, height));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    Picture picture;
    ASSERT_TRUE(decoder.decodePng(path("big.png"), picture, 800, 600));
    EXPECT_EQ(picture.width, 800);
    EXPECT_EQ(picture.height, 600);
    std::vector<std::uint8_t> expected;
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 800; ++x) expected.insert(expected.end(), 3, std::uint8_t(pattern(x, y)));
    }
    EXPECT_EQ(firstDifference(picture.bgr, expected), -1);
  }
}

TEST_F(PngDecoderTest, WhatIsNotAWholePictureIsRefused) {
  ASSERT_TRUE(writeTestPng(path("ok.png"), {64, 64, 8, PNG_COLOR_TYPE_GRAY},
                           [](int y, std::vector<std::uint16_t>& s) {
                             for (std::size_t x = 0; x < s.size(); ++x) s[x] = std::uint16_t(x * y);
                           }));
  const auto size = std::filesystem::file_size(path("ok.png"));
  std::filesystem::copy_file(path("ok.png"), path("cut.png"));
  std::filesystem::resize_file(path("cut.png"), size / 2);
  std::ofstream(path("text.png")) << "not a picture";
  for (const char* name : {"cut.png", "text.png", "none.png"}) {
    SCOPED_TRACE(name);
    Picture picture;
    EXPECT_FALSE(decoder.decodePng(path(name), picture, 64, 64));
  }
  int width = 0, height = 0;
  EXPECT_FALSE(decoder.readPngSize(path("text.png"), width, height));
  EXPECT_FALSE(decoder.readPngSize(path("none.png"), width, height));
}

TEST_F(PngDecoderTest, DecodesTheKnownPngs) { expectKnownPngsDecoded(decoder, KNOWN_PNG_DIR "/"); }

}  // namespace
