#include <gmock/gmock.h>

#include <cstring>

#include "common/session_state.h"
#include "device/buffers.h"
#include "device/device_link.h"
#include "device/frame_upload.h"
#include "log/log.h"
#include "panelsim.h"
#include "support/session_fixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

struct Sent {
  int code;
  std::uint32_t address;
  bool operator==(const Sent&) const = default;
};

void PrintTo(const Sent& s, std::ostream* os) {
  *os << "{" << s.code << ", 0x" << std::hex << s.address << std::dec << "}";
}

class FrameUploadTest : public PanelTest {
 protected:
  // Fills a bottom-up picture of `width` x `height` with one gray.
  void fill(int width, int height, std::uint8_t value) {
    std::memset(session().captureBuffer.get(), value, std::size_t(width) * height * 3);
  }
  void setPixel(int width, int x, int row, std::uint8_t value) {
    std::memset(session().captureBuffer.get() + (std::size_t(row) * width + x) * 3, value, 3);
  }

  // Commands since the last call.
  std::vector<Sent> sent() {
    const auto t = panelsim::transcript(0);
    std::vector<Sent> out;
    for (std::size_t i = seen_; i < t.size(); ++i) out.push_back({t[i].code, t[i].address});
    seen_ = t.size();
    sim.clock.clearSleeps();
    return out;
  }


 private:
  std::size_t seen_ = 0;
};

TEST_F(FrameUploadTest, IdenticalFramesSendNothingButTheStopCommand) {
  fill(1600, 1200, 0xFF);
  ASSERT_EQ(OV_A2_L(), kOk);
  EXPECT_THAT(sent(), ElementsAre(Sent{1, 0x500000}, Sent{1, 0x575300}, Sent{1, 0x5EA600},
                                  Sent{1, 0x65F900}, Sent{101, 0x500000}));
  ASSERT_EQ(OV_A2_L(), kOk);
  EXPECT_THAT(sim.clock.sleeps(), ElementsAre(100u));
  EXPECT_THAT(sent(), ElementsAre(Sent{132, 0x500000}));

  // The first 4-bit piece of a white frame equals the 1-bit white frame the
  // shadow holds, so it is not sent again.
  ASSERT_EQ(OV_A16_L(), kOk);
  EXPECT_THAT(sent(), ElementsAre(Sent{3, 0x575300}, Sent{3, 0x5EA600}, Sent{3, 0x65F900},
                                  Sent{71, 0x500000}));
  ASSERT_EQ(OV_A16_L(), kOk);
  EXPECT_THAT(sim.clock.sleeps(), ElementsAre(100u));
  EXPECT_TRUE(sent().empty());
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

TEST_F(FrameUploadTest, PauseTimingsOfTheMembers) {
  struct Case {
    const char* name;
    ResultCode (*upload)();
    int width, height;
    std::vector<std::uint32_t> sleeps;  // a whole frame sent
  };
  const Case cases[] = {
      {"landscape 1-bit pauses", OV_A2_L, 1600, 1200, {26, 26, 26, 26}},
      {"doubled 1-bit pauses", OV_A5_S, 800, 600, {26, 26, 26, 26}},
      {"4-bit sends back to back", OV_A16_S, 800, 600, {}},
      {"portrait sends back to back", OV_A2_S_H, 600, 800, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(session().shadowBuffer.get(), 0, kFrameBufferSize);
    fill(c.width, c.height, 0xFF);
    sent();
    ASSERT_EQ(c.upload(), kOk);
    EXPECT_EQ(sim.clock.sleeps(), c.sleeps);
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
  fill(1600, 1200, 0xFF);
  EXPECT_EQ(OV_A2_L(), kErrUsbNotOpen);
  EXPECT_THAT(log(), HasSubstr("Error: OV_SendToUsb:USB device is detached.\n"));
  EXPECT_THAT(log(), HasSubstr("Error: OV_A2_L:ret(0x2002):cannot send 1st piece of image\n"));
  fill(1600, 1200, 0);
  EXPECT_EQ(OV_A2_L(), kOk);
  EXPECT_THAT(log(), HasSubstr("Info: OV_endeink:stop monitor voltage controller failed.\n"));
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
