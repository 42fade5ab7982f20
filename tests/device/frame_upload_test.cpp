#include <gmock/gmock.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/session_state.h"
#include "device/buffers.h"
#include "device/device_link.h"
#include "device/frame_upload.h"
#include "device/upload_fixture.h"
#include "imaging/frame_format.h"
#include "log/log.h"
#include "panelsim.h"
#include "support/usb_library_answers.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

TEST_F(FrameUploadTest, IdenticalFramesSendNothingButTheStopCommand) {
  fill(1600, 1200, 0xFF);
  ASSERT_EQ(OV_A2_L(), kOk);
  EXPECT_THAT(sent(), ElementsAre(Sent{1, 0x500000}, Sent{1, 0x575300}, Sent{1, 0x5EA600},
                                  Sent{1, 0x65F900}, Sent{101, 0x500000}));
  ASSERT_EQ(OV_A2_L(), kOk);
  EXPECT_THAT(sim.clock.sleeps(), ElementsAre(100u));
  EXPECT_THAT(sent(), ElementsAre(Sent{132, 0x500000}));

  // The shadow holds another upload's frame: every piece goes out, though
  // the first 4-bit piece of a white frame has the bytes of the 1-bit one.
  ASSERT_EQ(OV_A16_L(), kOk);
  EXPECT_THAT(sent(), ElementsAre(Sent{3, 0x500000}, Sent{3, 0x575300}, Sent{3, 0x5EA600},
                                  Sent{3, 0x65F900}, Sent{71, 0x500000}));
  ASSERT_EQ(OV_A16_L(), kOk);
  EXPECT_THAT(sim.clock.sleeps(), ElementsAre(100u));
  EXPECT_TRUE(sent().empty());
}

// The same picture and settings make the same frame: the upload skips the
// conversion (the frame buffer keeps what was put there) and sends only the
// stop command. Any other input converts again and sends what changed.
TEST_F(FrameUploadTest, UnchangedInputsSkipTheConversionAndOthersDoNot) {
  struct Case {
    const char* name;
    std::function<void()> change;
    bool converts;
    std::vector<int> codes;
  };
  SessionState& s = session();
  const std::vector<int> allBands = {1, 1, 1, 1, 101};
  const Case cases[] = {
      {"nothing changed", [] {}, false, {132}},
      {"the picture written again", [&] { fill(1600, 1200, 150); }, true, {132}},
      {"another picture", [&] { fill(1600, 1200, 0xFF); }, true, allBands},
      {"a lower black-white point", [&] { s.grayThresholds[5] = 100; }, true, allBands},
      {"another stretch source", [&] { s.curScreenWidth = 1024; }, true, {132}},
      {"a failed pass left band 0 stale", [&] { s.staleBands = 1; }, true, {1, 101}},
      {"another upload's frame in the shadow", [&] { ASSERT_EQ(OV_A16_L(), kOk); }, true, allBands},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t i = 0; i < kDefaultGrayThresholds.size(); ++i) {
      s.grayThresholds[i] = kDefaultGrayThresholds[i];
    }
    s.curScreenWidth = 1600;
    fill(1600, 1200, 150);  // below the black-white point: black
    ASSERT_EQ(OV_A2_L(), kOk);
    c.change();
    sent();
    std::memset(s.frameBuffer.get(), 0x5A, frame::kBandBytes1bpp);
    ASSERT_EQ(OV_A2_L(), kOk);
    std::vector<int> codes;
    for (const Sent& x : sent()) codes.push_back(x.code);
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(s.frameBuffer[0] != 0x5A, c.converts);
  }
}

// Writes gray `value` into picture lines first .. first + count - 1 and notes
// the write as a capture that continued the last one does.
void captureLines(int width, int height, int first, int count, std::uint8_t value) {
  SessionState& s = session();
  const std::uint64_t before = s.captureGeneration;
  const std::size_t line = std::size_t(width) * 3;
  std::memset(s.captureToWrite() + first * line, value, count * line);
  s.lastCapture.valid = true;
  s.lastCapture.pictureWidth = width;
  s.lastCapture.pictureHeight = height;
  s.lastCapture.generation = s.captureGeneration;
  s.lastCapture.written = {before, first, count};
}

// A capture that names the lines it wrote lets the upload convert those lines
// only and compare only their bands, when the frame holds the member's
// conversion of the buffer the capture wrote over. Frame row 1000 is spoiled
// first: a conversion of only some lines leaves it so.
TEST_F(FrameUploadTest, LinesACaptureWroteAreAllThatIsConverted) {
  struct Case {
    const char* name;
    ResultCode (*upload)();
    int width;
    std::function<void()> between;
    int first, count;
    bool linesOnly;
    std::vector<std::uint32_t> bands;
  };
  SessionState& s = session();
  constexpr std::uint32_t kBand[] = {0x500000, 0x575300, 0x5EA600, 0x65F900};
  const Case cases[] = {
      {"lines in band 2", OV_A2_L, 1600, [] {}, 700, 20, true, {kBand[2]}},
      {"lines across bands 0 and 1", OV_A2_L, 1600, [] {}, 290, 20, true, {kBand[0], kBand[1]}},
      {"doubled: line 149 is frame rows 299 and 300", OV_A5_S, 800, [] {}, 149, 1, true,
       {kBand[1], kBand[0]}},
      {"another write after the frame was made", OV_A2_L, 1600,
       [&] { setPixel(1600, 5, 10, 0); }, 700, 20, false, {kBand[0], kBand[2]}},
      {"another upload's conversion in the frame", OV_A2_L, 1600, [] { ASSERT_EQ(OV_A16_L(), kOk); },
       700, 20, false, {kBand[0], kBand[1], kBand[2], kBand[3]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int height = c.width * 3 / 4;
    fill(c.width, height, 0xFF);
    ASSERT_EQ(c.upload(), kOk);
    c.between();
    captureLines(c.width, height, c.first, c.count, 0);
    sent();
    std::memset(s.frameBuffer.get() + 1000 * frame::kRowBytes1bpp, 0x5A, frame::kRowBytes1bpp);
    ASSERT_EQ(c.upload(), kOk);
    std::vector<std::uint32_t> bands;
    for (const Sent& x : sent()) {
      if (x.code == 1) bands.push_back(x.address);
    }
    EXPECT_EQ(bands, c.bands);
    EXPECT_EQ(s.frameBuffer[1000 * frame::kRowBytes1bpp] == 0x5A, c.linesOnly);
  }
}

// Bands after a failed piece were never compared: the next pass must not take
// them for equal to the shadow, whatever lines the next capture wrote.
TEST_F(FrameUploadTest, APassThatBrokeOffIsFollowedByAWholeComparison) {
  fill(800, 600, 0xFF);
  ASSERT_EQ(OV_A5_S(), kOk);
  captureLines(800, 600, 10, 1, 0);   // band 0, sent third
  captureLines(800, 600, 500, 1, 0);  // band 3, sent last
  panelsim::addFault({panelsim::Stage::Csw, 1, 1, panelsim::Fault::Missing});
  ASSERT_NE(OV_A5_S(), kOk);
  captureLines(800, 600, 200, 1, 0);  // band 1
  sent();
  ASSERT_EQ(OV_A5_S(), kOk);
  EXPECT_THAT(sent(), ElementsAre(Sent{1, 0x575300}, Sent{1, 0x500000}, Sent{1, 0x65F900},
                                  Sent{101, 0x500000}));
}

TEST_F(FrameUploadTest, OnlyTheChangedBandGoesOutWithItsPauses) {
  fill(1600, 1200, 0xFF);
  ASSERT_EQ(OV_A2_L(), kOk);
  sent();
  setPixel(1600, 5, 700, 0);  // frame row 700: band 2
  ASSERT_EQ(OV_A2_L(), kOk);
  EXPECT_THAT(sent(), ElementsAre(Sent{1, 0x5EA600}, Sent{101, 0x500000}));
  EXPECT_EQ(panelsim::transcript(0).back().ok, true);
}

// Every member over a blank panel state and a white picture (white is 0xFF in
// both formats, so every piece differs from the zero shadow): the whole
// frame in the member's order, then one changed piece first and last in that
// order, then nothing changed.
TEST_F(FrameUploadTest, EveryMemberSendsItsPiecesInItsOrderWithItsPauses) {
  struct Case {
    const char* name;
    ResultCode (*upload)();
    bool fourBit;
    std::array<int, 4> order;
    bool pauses;
  };
  constexpr std::array<int, 4> kInOrder = {0, 1, 2, 3};
  constexpr std::array<int, 4> kMiddleFirst = {1, 2, 0, 3};
  const Case cases[] = {
      {"OV_A5_S", OV_A5_S, false, kMiddleFirst, true},
      {"OV_A2_S", OV_A2_S, false, kInOrder, true},
      {"OV_A16_S", OV_A16_S, true, kMiddleFirst, false},
      {"OV_A5_S_H", OV_A5_S_H, false, kInOrder, false},
      {"OV_A2_S_H", OV_A2_S_H, false, kInOrder, false},
      {"OV_A16_S_H", OV_A16_S_H, true, kInOrder, false},
      {"OV_A5_L", OV_A5_L, false, kInOrder, true},
      {"OV_A2_L", OV_A2_L, false, kInOrder, true},
      {"OV_A16_L", OV_A16_L, true, kInOrder, false},
      {"OV_A5_Resize", OV_A5_Resize, false, kInOrder, true},
      {"OV_A2_Resize", OV_A2_Resize, false, kInOrder, true},
      {"OV_A16_Resize", OV_A16_Resize, true, kInOrder, false},
      {"OV_A2_L_H", OV_A2_L_H, false, kInOrder, false},
      {"OV_A16_L_H", OV_A16_L_H, true, kInOrder, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionState& s = session();
    ASSERT_EQ(OV_AllocBuffers(), kOk);  // a zero shadow that holds no upload yet
    s.curScreenWidth = 1366;  // the screen the Resize members stretch
    s.curScreenHeight = 768;
    fill(1600, 1200, 0xFF);
    commands();
    const std::uint32_t piece = c.fourBit ? 240000 : 60000;
    const int dataCode = c.fourBit ? 3 : 1;
    const int showCode = c.fourBit ? 71 : 101;
    const auto pauses = [&](std::vector<std::uint32_t> sleeps) {
      return c.pauses ? sleeps : std::vector<std::uint32_t>{};
    };
    const auto expectPieces = [&](std::vector<int> bands) {
      const auto sentNow = commands();
      ASSERT_EQ(sentNow.size(), bands.size() + 1);
      for (std::size_t i = 0; i < bands.size(); ++i) {
        EXPECT_EQ(sentNow[i].code, dataCode) << "piece " << i;
        EXPECT_EQ(sentNow[i].address, 0x500000u + bands[i] * 480000u) << "piece " << i;
        EXPECT_EQ(sentNow[i].length, piece) << "piece " << i;
        EXPECT_EQ(sentNow[i].dataWrites, int(piece / 60000) * transfersOfWrite(60000)) << "piece " << i;
        EXPECT_TRUE(sentNow[i].ok) << "piece " << i;
      }
      EXPECT_EQ(sentNow.back().code, showCode);
      EXPECT_EQ(sentNow.back().address, 0x500000u);
      EXPECT_TRUE(sentNow.back().ok);
    };

    ASSERT_EQ(c.upload(), kOk);
    const std::vector<std::uint32_t> wholeFramePauses = sim.clock.sleeps();
    expectPieces({c.order[0], c.order[1], c.order[2], c.order[3]});
    EXPECT_EQ(wholeFramePauses, pauses({26, 26, 26, 26}));

    for (const int position : {0, 3}) {
      SCOPED_TRACE(position == 0 ? "first piece in the order" : "last piece in the order");
      s.shadowBuffer[std::size_t(c.order[position]) * piece + 7] ^= 0x10;
      ++s.captureGeneration;  // as after a capture, which converts again
      ASSERT_EQ(c.upload(), kOk);
      const std::vector<std::uint32_t> piecePauses = sim.clock.sleeps();
      expectPieces({c.order[position]});
      EXPECT_EQ(piecePauses, pauses(position == 0 ? std::vector<std::uint32_t>{26}
                                                  : std::vector<std::uint32_t>{26, 26}));
    }

    ASSERT_EQ(c.upload(), kOk);
    EXPECT_EQ(sim.clock.sleeps(), std::vector<std::uint32_t>{100});
    const std::vector<Sent> stop = {{132, 0x500000}};
    EXPECT_EQ(sent(), c.fourBit ? std::vector<Sent>{} : stop);
  }
}

TEST_F(FrameUploadTest, MiddleBandsGoFirstAtEightHundredBySixHundred) {
  fill(800, 600, 0xFF);
  ASSERT_EQ(OV_A5_S(), kOk);
  EXPECT_THAT(sent(), ElementsAre(Sent{1, 0x575300}, Sent{1, 0x5EA600}, Sent{1, 0x500000},
                                  Sent{1, 0x65F900}, Sent{101, 0x500000}));
  setPixel(800, 3, 10, 0);  // frame rows 21 and 22: band 0
  panelsim::addFault({panelsim::Stage::Csw, 1, 1, panelsim::Fault::Missing});
  EXPECT_EQ(OV_A5_S(), kErrUsbStatusRead);
  EXPECT_THAT(sent(), ElementsAre(Sent{1, 0x500000}));
  EXPECT_THAT(log(), HasSubstr("Error: OV_A5_S:ret(0x2001):cannot send 3rd piece of image\n"));
}

TEST_F(FrameUploadTest, FailedUpdateKeepsTheShadowSoTheNextPassResends) {
  fill(1600, 1200, 0xFF);
  panelsim::addFault({panelsim::Stage::Csw, 101, 1, panelsim::Fault::Missing});
  EXPECT_EQ(OV_A2_L(), kErrUsbStatusRead);
  EXPECT_THAT(log(), HasSubstr("Error: OV_A2_L:ret(0x2001):cannot update normalAddr with CB 0x0c 1\n"));
  const std::uint8_t* shadow = session().shadowBuffer.get();
  EXPECT_EQ(std::count(shadow, shadow + 240000, 0), 240000);
  sent();
  ASSERT_EQ(OV_A2_L(), kOk);
  EXPECT_EQ(sent().size(), 5u);
  EXPECT_EQ(std::memcmp(shadow, session().frameBuffer.get(), 240000), 0);
}

TEST_F(FrameUploadTest, StatusReportingFailureLeavesThePanelAsTheShadowSays) {
  fill(1600, 1200, 0xFF);
  setPixel(1600, 5, 700, 0);
  panelsim::addFault({panelsim::Stage::Csw, -1, 0, panelsim::Fault::FailedStatus});
  ASSERT_EQ(OV_A2_L(), kOk);
  const std::uint8_t* shadow = session().shadowBuffer.get();
  EXPECT_EQ(std::memcmp(shadow, session().frameBuffer.get(), 240000), 0);
  const auto live = panelsim::slotMemory(0, panel::normalAddr);
  for (std::uint32_t band = 0; band < 4; ++band) {
    EXPECT_EQ(std::memcmp(live.data() + band * 480000, shadow + band * 60000, 60000), 0) << band;
  }
  EXPECT_EQ(panelsim::shownCount(0), 1);
}

TEST_F(FrameUploadTest, BlackFrameOverAZeroShadowSendsOnlyTheStop) {
  fill(1600, 1200, 0);
  ASSERT_EQ(OV_A2_L(), kOk);
  EXPECT_THAT(sent(), ElementsAre(Sent{132, 0x500000}));
}

TEST_F(FrameUploadTest, WithoutDeviceTheFirstChangedPieceFails) {
  OV_CloseDevice();
  fill(1600, 1200, 0);
  EXPECT_EQ(OV_A2_L(), kOk);
  EXPECT_THAT(log(), HasSubstr("Info: OV_endeink:stop monitor voltage controller failed.\n"));
  fill(1600, 1200, 0xFF);
  EXPECT_EQ(OV_A2_L(), kErrUsbNotOpen);
  EXPECT_THAT(log(), HasSubstr("Error: OV_SendToUsb:USB device is detached.\n"));
  EXPECT_THAT(log(), HasSubstr("Error: OV_A2_L:ret(0x2002):cannot send 1st piece of image\n"));
}

TEST_F(FrameUploadTest, StoredPicturesGoToTheirSlots) {
  fill(800, 600, 0xFF);
  ASSERT_EQ(OV_A5_S_BOOTUP_IMAGE(panel::closeImageAddr, true), kOk);
  EXPECT_THAT(sent(), ElementsAre(Sent{1, 0x1300000 + 480000}, Sent{1, 0x1300000 + 960000},
                                  Sent{1, 0x1300000}, Sent{1, 0x1300000 + 1440000}));
  ASSERT_EQ(OV_A5_S_BOOTUP_IMAGE(panel::startImageAddr, false), kOk);
  EXPECT_THAT(sent(), ElementsAre(Sent{1, 0x1500000 + 480000}, Sent{1, 0x1500000 + 960000},
                                  Sent{1, 0x1500000}, Sent{1, 0x1500000 + 1440000},
                                  Sent{109, 0x1500000}));
  EXPECT_TRUE(sim.clock.sleeps().empty());
  const std::uint8_t* shadow = session().shadowBuffer.get();
  EXPECT_EQ(std::count(shadow, shadow + kFrameBufferSize, 0), std::ptrdiff_t(kFrameBufferSize));
}

}  // namespace
