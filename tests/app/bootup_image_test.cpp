/*
 * Tests SendBootupImage, which loads the start or close picture from the test folder into the 800
 * x 600 capture buffer and uploads it to the panel. Larger pictures are cut to their top-left
 * corner, smaller ones padded with black, and only the part used is decoded. Missing, truncated or
 * unsendable pictures give error codes and log lines. The fixture writes gray PNGs and reads the
 * buffer back bottom-up, three bytes per pixel.
 */
#include <gmock/gmock.h>

#include <cstring>

#include "app/bootup_image.h"
#include "common/session_state.h"
#include "device/buffers.h"
#include "device/device_link.h"
#include "log/log.h"
#include "panelsim.h"
#include "panelview/png_gray.h"
#include "support/png_writer.h"
#include "support/session_fixture.h"

using ::testing::HasSubstr;

namespace {

class BootupImageTest : public PanelTest {
 protected:
  // A gray picture, white where `white(x, y)` holds (y from the top).
  template <typename F>
  void writePicture(const std::string& name, int width, int height, F white) {
    // One byte per pixel, row by row from the top.
    std::vector<std::uint8_t> pixels(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) pixels[std::size_t(y) * width + x] = white(x, y) ? 255 : 0;
    }
    ASSERT_TRUE(panelview::writeGrayPng(path(name), pixels, width, height));
  }

  // The 800 x 600 bottom-up picture in the capture buffer, at (x, y from the top).
  std::uint8_t captured(int x, int y) {
    // Row 0 of the buffer is the picture's bottom line, and the first of each pixel's three bytes
    // is read: (0, 0) sits at (599 * 800 + 0) * 3 = 1437600.
    return session().captureBuffer[(std::size_t(599 - y) * 800 + x) * 3];
  }

  std::vector<int> codes() {
    std::vector<int> out;
    for (const auto& c : panelsim::transcript(0)) out.push_back(c.code);
    return out;
  }

};

TEST_F(BootupImageTest, LargePictureIsCutToItsTopLeftCorner) {
  writePicture("Start.png", 1600, 1200, [](int x, int y) { return x < 800 && y < 600; });
  ASSERT_EQ(SendBootupImage(kStartImage), kOk);
  const std::uint8_t* c = session().captureBuffer.get();
  // 1440000 = 800 * 600 * 3: every byte is white, so exactly the white top-left quarter was taken.
  EXPECT_EQ(std::count(c, c + 1440000, 0xFF), 1440000);
  // The start picture ends its transcript with a 109 after the four 1s, which the close picture
  // below does not send.
  EXPECT_EQ(codes(), (std::vector<int>{1, 1, 1, 1, 109}));
  EXPECT_THAT(log(), HasSubstr("Info: CVeldspanDlg::SendBootupImage:send start image to kelvaro success.\n"));
}

TEST_F(BootupImageTest, SmallPictureLeavesBlackBandsAndIsOnlyStored) {
  // Prefilled with 0x77 so that any byte the load does not write stays recognisable.
  std::memset(session().captureBuffer.get(), 0x77, kCaptureBufferSize);
  writePicture("Close.png", 640, 480, [](int, int) { return true; });
  ASSERT_EQ(SendBootupImage(kCloseImage), kOk);
  EXPECT_EQ(captured(0, 0), 0xFF);
  EXPECT_EQ(captured(639, 479), 0xFF);
  EXPECT_EQ(captured(640, 0), 0x00);
  EXPECT_EQ(captured(0, 480), 0x00);
  EXPECT_EQ(captured(799, 599), 0x00);
  // Byte 1440000 is the first past 800 * 600 * 3.
  EXPECT_EQ(session().captureBuffer[1440000], 0x77);  // past the picture: untouched
  EXPECT_EQ(codes(), (std::vector<int>{1, 1, 1, 1}));
  const auto slot = panelsim::slotMemory(0, panel::closeImageAddr);
  EXPECT_EQ(slot[3 * 480000 + 299 * 200 + 199], 0xFF);  // frame row 1199, left edge: white
}

// A small file can hold a huge picture; what lies beyond 800 x 600 is not
// decoded at all.
TEST_F(BootupImageTest, HugePictureIsReadOnlyWhereItIsUsed) {
  // A 4000 x 3000 picture with 8-bit gray samples, white in its first 400 columns.
  ASSERT_TRUE(writeTestPng(path("Start.png"), {4000, 3000, 8, 0},
                           [](int, std::vector<std::uint16_t>& s) {
                             for (std::size_t x = 0; x < s.size(); ++x) s[x] = x < 400 ? 255 : 0;
                           }));
  ASSERT_EQ(SendBootupImage(kStartImage), kOk);
  EXPECT_EQ(captured(0, 0), 0xFF);
  EXPECT_EQ(captured(399, 599), 0xFF);
  EXPECT_EQ(captured(400, 0), 0x00);
  EXPECT_EQ(captured(799, 599), 0x00);
  EXPECT_EQ(codes(), (std::vector<int>{1, 1, 1, 1, 109}));
}

TEST_F(BootupImageTest, MissingOrBrokenPictureSendsNothing) {
  EXPECT_EQ(SendBootupImage(kCloseImage), kErrImageMissing);
  EXPECT_THAT(log(), HasSubstr("Error: CVeldspanDlg::SendBootupImage:Cannot find the image file pic(1).\n"));
  writePicture("Start.png", 800, 600, [](int, int) { return true; });
  const std::string whole = readFile(path("Start.png"));
  {
    // Rewrites the file with only its first half, so decoding it fails.
    std::FILE* f = std::fopen(path("Start.png").c_str(), "wb");
    std::fwrite(whole.data(), 1, whole.size() / 2, f);
    std::fclose(f);
  }
  EXPECT_EQ(SendBootupImage(kStartImage), kErrImageMissing);
  // Neither failure reaches the panel.
  EXPECT_TRUE(panelsim::transcript(0).empty());
}

TEST_F(BootupImageTest, UploadFailureIsLogged) {
  // Closing the device first makes the upload fail while the picture itself loads.
  OV_CloseDevice();
  writePicture("Start.png", 800, 600, [](int, int) { return true; });
  EXPECT_EQ(SendBootupImage(kStartImage), kErrUsbNotOpen);
  EXPECT_THAT(log(), HasSubstr("Error: CVeldspanDlg::SendBootupImage:cannot send start image to kelvaro.\n"));
}

}  // namespace
