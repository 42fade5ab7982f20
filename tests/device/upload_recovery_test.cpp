// After a failed pass or a change of upload, the panel's live slot must end up
// holding the frame that was last shown, band for band.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/session_state.h"
#include "device/buffers.h"
#include "device/frame_upload.h"
#include "device/upload_fixture.h"
#include "panelsim.h"
#include "support/usb_library_answers.h"

namespace {

using panelsim::Fault;
using panelsim::Stage;

class UploadRecoveryTest : public FrameUploadTest {
 protected:
  // Index of the first band of the live slot that differs from the 1-bit frame
  // in `frameBuffer`, or -1.
  static int firstStaleBand() {
    const auto slot = panelsim::slotMemory(0, panel::normalAddr);
    const std::uint8_t* frame = session().frameBuffer.get();
    for (int band = 0; band < 4; ++band) {
      if (std::memcmp(slot.data() + band * 480000, frame + band * 60000, 60000) != 0) return band;
    }
    return -1;
  }

  // A white 1600 x 1200 picture with black lines that make frame rows
  // `blackRows` black (buffer row r is frame row r).
  void picture(std::initializer_list<int> blackRows) {
    fill(1600, 1200, 0xFF);
    for (const int row : blackRows) {
      std::memset(session().captureBuffer.get() + std::size_t(row) * 1600 * 3, 0, 1600 * 3);
    }
  }
};

// A, then B (bands 0 and 1 changed) failing at one stage, then A again, then C
// (band 3 changed): bands 0 and 1 must not keep B's pixels.
TEST_F(UploadRecoveryTest, AFailedPassLeavesNoStaleBand) {
  struct Case {
    const char* name;
    panelsim::FaultRule fault;
    std::vector<std::string> violations;  // what the fault makes unavoidable
  };
  // A status wrapper that timed out may still come: the link reads once more
  // before its next wrapper, and the panel, which aborted the command, owes nothing.
  const std::string strayRead = "code 0 at 0x0: read with no command in flight";
  // Where libusb-0.1 over usbfs hides a stalled zero-length packet, the link
  // learns of it from the status wrapper that does not come, and reads again.
  const std::vector<std::string> afterStalledPacket =
      kStalledPacketSeen ? std::vector<std::string>{} : std::vector<std::string>{strayRead, strayRead};
  const int secondPieceData = transfersOfWrite(60000) + 1;
  const Case cases[] = {
      {"second piece's wrapper stalls", {Stage::Cbw, 1, 2, Fault::Stall}, {}},
      {"second piece's data stalls", {Stage::Data, 1, secondPieceData, Fault::Stall}, {}},
      {"second piece's data is short", {Stage::Data, 1, secondPieceData, Fault::Short}, {}},
      {"second piece's status wrapper is missing", {Stage::Csw, 1, 2, Fault::Missing}, {}},
      {"update's wrapper stalls", {Stage::Cbw, 101, 1, Fault::Stall}, {}},
      {"update's zero-length packet stalls", {Stage::Zlp, 101, 1, Fault::Stall}, afterStalledPacket},
      {"update's status wrapper is missing", {Stage::Csw, 101, 1, Fault::Missing}, {}},
      {"update's status wrapper times out", {Stage::Csw, 101, 1, Fault::Timeout}, {strayRead}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(OV_AllocBuffers(), kOk);
    picture({});
    ASSERT_EQ(OV_A2_L(), kOk);
    picture({100, 400});
    panelsim::addFault(c.fault);
    EXPECT_NE(OV_A2_L(), kOk);
    picture({});
    ASSERT_EQ(OV_A2_L(), kOk);
    picture({1000});
    ASSERT_EQ(OV_A2_L(), kOk);
    EXPECT_EQ(firstStaleBand(), -1);
    EXPECT_EQ(panelsim::takeViolations(), c.violations);
  }
}

// Back at the old picture, the pieces the failed pass sent or tried go out
// again; the one it never reached does not.
TEST_F(UploadRecoveryTest, TheNextPassResendsWhatTheFailedPassSentOrTried) {
  picture({});
  ASSERT_EQ(OV_A2_L(), kOk);
  sent();
  picture({100, 400, 700});
  panelsim::addFault({Stage::Csw, 1, 2, Fault::Missing});
  EXPECT_EQ(OV_A2_L(), kErrUsbStatusRead);
  EXPECT_THAT(sent(), ::testing::ElementsAre(Sent{1, 0x500000}, Sent{1, 0x575300}));
  picture({});
  ASSERT_EQ(OV_A2_L(), kOk);
  EXPECT_THAT(sent(), ::testing::ElementsAre(Sent{1, 0x500000}, Sent{1, 0x575300},
                                             Sent{101, 0x500000}));
  ASSERT_EQ(OV_A2_L(), kOk);
  EXPECT_THAT(sent(), ::testing::ElementsAre(Sent{132, 0x500000}));
}

// White is 0xFF in both formats, so without tracking the 1-bit pieces would
// match the 4-bit shadow and band 1 would stay black.
TEST_F(UploadRecoveryTest, AChangeOfUploadSendsEveryBand) {
  picture({400});
  ASSERT_EQ(OV_A16_L(), kOk);
  picture({});
  ASSERT_EQ(OV_A2_L(), kOk);
  EXPECT_EQ(sent().size(), 4u + 4u + 1u + 1u);
  EXPECT_EQ(firstStaleBand(), -1);
  const auto shown = panelsim::shownImage(0);
  EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](std::uint8_t v) { return v == 255; }));

  ASSERT_EQ(OV_A5_L(), kOk);  // same format, another upload
  EXPECT_EQ(sent().size(), 4u + 1u);
}

}  // namespace
