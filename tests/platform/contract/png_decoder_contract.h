#pragma once

// What every image decoder must do with the known PNG files: the same
// blue-green-red pixels, rows top-down, no padding. A backend's test calls
// expectKnownPngsDecoded with its decoder and the folder of the files.

#include <gtest/gtest.h>

#include <string>

#include "platform/contract/known_png.h"
#include "platform/image_decoder.h"

inline void expectKnownPngsDecoded(ImageDecoder& decoder, const std::string& folder) {
  for (const char* file : knownpng::kFiles) {
    SCOPED_TRACE(file);
    Picture picture;
    ASSERT_TRUE(decoder.decodePng(folder + file, picture));
    ASSERT_EQ(picture.width, knownpng::kWidth);
    ASSERT_EQ(picture.height, knownpng::kHeight);
    ASSERT_EQ(picture.bgr.size(), std::size_t(knownpng::kWidth) * knownpng::kHeight * 3);
    for (int y = 0; y < knownpng::kHeight; ++y) {
      for (int x = 0; x < knownpng::kWidth; ++x) {
        const knownpng::Rgb c = knownpng::expected(file, x, y);
        const std::uint8_t* p = &picture.bgr[(std::size_t(y) * knownpng::kWidth + x) * 3];
        ASSERT_EQ(p[0], c.b) << x << "," << y;
        ASSERT_EQ(p[1], c.g) << x << "," << y;
        ASSERT_EQ(p[2], c.r) << x << "," << y;
      }
    }
  }
  Picture picture;
  EXPECT_FALSE(decoder.decodePng(folder + "missing.png", picture));
  EXPECT_FALSE(decoder.decodePng(folder + "make_known_pngs.py", picture));
}
