/*
 * Tests the USB link to the panel against panelsim, a simulated panel that records each command's
 * wrapper, data writes and outcome in a per-device transcript and can inject faults at the
 * wrapper, data, reply or status stage. A test plugs a device and opens it, then issues OV_update,
 * OV_SendToUsb, OV_CheckClientStatus or QueryPanelStatus. It checks the returned code, the log
 * file, the transcript, the panel's slot memory and the session's mode fields. Multi-case tests
 * reset the simulator, reopen and close per case, so transcripts, faults and protocol-order
 * violations start fresh each time.
 */
#include <gmock/gmock.h>

#include <usb.h>

#include <array>
#include <cstring>

#include "common/session_state.h"
#include "device/buffers.h"
#include "device/device_link.h"
#include "log/log.h"
#include "panelsim.h"
#include "support/usb_library_answers.h"
#include "support/session_fixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Bytes = std::array<std::uint8_t, 31>;

namespace {

class DeviceLinkTest : public SessionTest {
 protected:
  // The session buffers are allocated and the log opened before any test body runs, because
  // allocation fills the wrapper buffers and failures are checked in the log.
  DeviceLinkTest() {
    EXPECT_EQ(OV_AllocBuffers(), kOk);
    EXPECT_EQ(LogOpen(), kOk);
  }

  void open() {
    panelsim::plug();
    // An ASSERT in this void helper returns only from the helper, so the calling test keeps
    // running after a failed open.
    ASSERT_NE(OV_OpenDevice(), nullptr);
  }

  std::string log() { return readFile(path("Veldspan.log")); }

  // Lists, in order, the codes of the write commands the given device received; status queries and
  // other opcodes are left out.
  std::vector<int> codes(int device = 0) {
    std::vector<int> out;
    for (const auto& c : panelsim::transcript(device)) {
      if (c.opcode == panel::kOpWrite) out.push_back(c.code);
    }
    return out;
  }
};

// Each of the three calls produces one transcript entry whose 31-byte wrapper is compared in full,
// so any change to field order, width or byte order shows here.
TEST_F(DeviceLinkTest, WrappersOnTheWireMatchTheProtocol) {
  open();
  ASSERT_EQ(OV_update(0x500000, 101), kOk);
  std::vector<std::uint8_t> piece(60000, 0xAB);
  ASSERT_EQ(OV_SendToUsb(piece.data(), 0x575300, 60000, 1), kOk);
  ASSERT_EQ(OV_CheckClientStatus(), kOk);

  const auto t = panelsim::transcript(0);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].wrapper, (Bytes{0x55, 0x53, 0x42, 0x43, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x00,
                                 0x00, 0x00, 0x00, 0x0A, 0xE8, 0x65, 0x00, 0x50, 0x00, 0x00, 0x00,
                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(t[1].wrapper, (Bytes{0x55, 0x53, 0x42, 0x43, 0x78, 0x56, 0x34, 0x12, 0x60, 0xEA, 0x00,
                                 0x00, 0x00, 0x00, 0x0A, 0xE8, 0x01, 0x00, 0x57, 0x53, 0x00, 0x00,
                                 0xEA, 0x60, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(t[2].wrapper, (Bytes{0x55, 0x53, 0x42, 0x43, 0x78, 0x56, 0x34, 0x12, 0x0A, 0x00, 0x00,
                                 0x00, 0x80, 0x00, 0x0A, 0xEA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                 0xEA, 0x60, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_TRUE(t[0].ok && t[1].ok && t[2].ok);
}

// The wrappers are checked right after allocation with no device open. Only bytes 12 and 15 of the
// status wrapper are pinned, and copying 31 bytes needs both session wrappers to be at least that
// large.
TEST_F(DeviceLinkTest, AllocationGivesWrappersTheirFixedFields) {
  const auto& s = session();
  Bytes data, status;
  std::memcpy(data.data(), &s.dataCbw, data.size());
  std::memcpy(status.data(), &s.statusCbw, status.size());
  EXPECT_EQ(data,
            (Bytes{0x55, 0x53, 0x42, 0x43, 0x78, 0x56, 0x34, 0x12, 0x60, 0xEA, 0x00, 0x00, 0x00, 0x00,
                   0x0A, 0xE8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEA, 0x60, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(status[12], 0x80);
  EXPECT_EQ(status[15], 0xE9);
  EXPECT_EQ(s.clearType, 0);
}

TEST_F(DeviceLinkTest, UploadOfAWholeFrameGoesOutInChunks) {
  open();
  std::vector<std::uint8_t> piece(240000);
  // The bytes vary with position, so a chunk sent out of order or to the wrong offset shows in the
  // compare.
  for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<std::uint8_t>(i * 7);
  // A 240000-byte upload is one command whose data stage goes out as four 60000-byte writes. Index
  // 3 places the piece 3 * 480000 bytes into the slot memory read at normalAddr.
  ASSERT_EQ(OV_SendToUsb(piece.data(), 0x65F900, 240000, 3), kOk);

  const auto t = panelsim::transcript(0);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].length, 240000u);
  EXPECT_EQ(t[0].data, 240000u);
  EXPECT_EQ(t[0].dataWrites, 4 * transfersOfWrite(60000));  // four writes of 60000 bytes
  EXPECT_EQ(t[0].wrapper[22], 0xA9);
  EXPECT_EQ(t[0].wrapper[23], 0x80);
  const auto slot = panelsim::slotMemory(0, panel::normalAddr);
  EXPECT_TRUE(std::equal(piece.begin(), piece.end(), slot.begin() + 3 * 480000));
}

// With nothing plugged, opening returns null without a box and every command returns
// kErrUsbNotOpen. Only the status check and the upload log an error; the update leaves the log
// unchanged.
TEST_F(DeviceLinkTest, WithoutDeviceEveryCommandFails) {
  EXPECT_EQ(OV_OpenDevice(), nullptr);
  EXPECT_TRUE(sim.ui.boxes().empty());
  std::vector<std::uint8_t> piece(60000);
  EXPECT_EQ(OV_CheckClientStatus(), kErrUsbNotOpen);
  EXPECT_EQ(OV_SendToUsb(piece.data(), panel::normalAddr, 60000, 1), kErrUsbNotOpen);
  const std::string before = log();
  EXPECT_EQ(OV_update(panel::normalAddr, 132), kErrUsbNotOpen);
  EXPECT_EQ(log(), before);
  EXPECT_THAT(log(), HasSubstr("Error: OV_CheckClientStatus:USB device is not open or detached.\n"));
  EXPECT_THAT(log(), HasSubstr("Error: OV_SendToUsb:USB device is detached.\n"));
}

TEST_F(DeviceLinkTest, TransferFaultsGiveTheirCodes) {
  struct Case {
    const char* name;
    panelsim::FaultRule rule;
    bool upload;
    ResultCode expected;
    const char* logged;
  };
  // The zero-length-packet case depends on kStalledPacketSeen: when set, the refused packet fails
  // the write; otherwise the failure surfaces when the status wrapper is read.
  const Case cases[] = {
      {"update zlp refused", {panelsim::Stage::Zlp, -1, 0, panelsim::Fault::Stall}, false,
       kStalledPacketSeen ? kErrUsbWrite : kErrUsbStatusRead,
       kStalledPacketSeen ? "OV_update:write 0 error\n" : "OV_update:read BOT_CSW_LENGTH error\n"},
      {"update wrapper short", {panelsim::Stage::Cbw, -1, 0, panelsim::Fault::Short}, false,
       kErrUsbWrite, "OV_update:write BOT_CBW_SEND error\n"},
      {"update status missing", {panelsim::Stage::Csw, -1, 0, panelsim::Fault::Missing}, false,
       kErrUsbStatusRead, "OV_update:read BOT_CSW_LENGTH error\n"},
      {"upload status short", {panelsim::Stage::Csw, -1, 0, panelsim::Fault::Short}, true,
       kErrUsbStatusRead, "OV_SendToUsb:read BOT_CSW_LENGTH error\n"},
      {"upload data short", {panelsim::Stage::Data, -1, 2, panelsim::Fault::Short}, true,
       kErrUsbWrite, "OV_SendToUsb:write data error\n"},
      {"upload data stalls", {panelsim::Stage::Data, -1, 1, panelsim::Fault::Stall}, true,
       kErrUsbWrite, "OV_SendToUsb:write data error\n"},
      {"upload data times out", {panelsim::Stage::Data, -1, 4, panelsim::Fault::Timeout}, true,
       kErrUsbWrite, "OV_SendToUsb:write data error\n"},
  };
  std::vector<std::uint8_t> frame(240000, 0x5A);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting and reopening per case keeps earlier faults and transcripts from carrying over;
    // the close at the end frees the interface for the next open.
    panelsim::reset();
    open();
    panelsim::addFault(c.rule);
    const ResultCode r = c.upload ? OV_SendToUsb(frame.data(), panel::normalAddr, 240000, 1)
                                  : OV_update(panel::normalAddr, 101);
    EXPECT_EQ(r, c.expected);
    EXPECT_THAT(log(), HasSubstr(std::string("Error: ") + c.logged));
    panelsim::takeViolations();  // a status wrapper read after the panel gave up on the command
    OV_CloseDevice();
  }
}

// A data write that comes up short fails the command with kErrUsbWrite, the transcript marks it
// not ok, and none of the 0xFF bytes reach slot memory.
TEST_F(DeviceLinkTest, UploadTheDeviceDidNotTakeWholeLeavesPanelMemoryAlone) {
  open();
  panelsim::addFault({panelsim::Stage::Data, -1, 3, panelsim::Fault::Short});
  std::vector<std::uint8_t> frame(240000, 0xFF);
  EXPECT_EQ(OV_SendToUsb(frame.data(), panel::normalAddr, 240000, 1), kErrUsbWrite);
  const auto t = panelsim::transcript(0);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_FALSE(t[0].ok);
  const auto slot = panelsim::slotMemory(0, panel::normalAddr);
  EXPECT_EQ(std::count(slot.begin(), slot.end(), 0xFF), 0);
}

// The first command's status wrapper is withheld at its first read. In the first two cases it has
// arrived by the next command, is read first, and code 132 succeeds with no violation. In the last
// it never comes, so the next wrapper goes out over an unread status wrapper and the update fails
// with kErrUsbWrite.
TEST_F(DeviceLinkTest, LateStatusWrapperIsReadBeforeTheNextCommand) {
  struct Case {
    const char* name;
    ResultCode (*first)();
    panelsim::FaultRule rule;
    ResultCode next;
    std::vector<std::string> violations;
  };
  // The lambda captures nothing, so it converts to the plain function pointer the Case field
  // holds.
  const auto update = [] { return OV_update(panel::normalAddr, 101); };
  const Case cases[] = {
      {"update's wrapper comes late", update, {panelsim::Stage::Csw, 101, 1, panelsim::Fault::Missing},
       kOk, {}},
      {"status query's wrapper comes late", OV_CheckClientStatus,
       {panelsim::Stage::Csw, 0, 1, panelsim::Fault::Missing}, kOk, {}},
      // Still not there when read again: the next wrapper finds it unread.
      {"no wrapper ever comes", update, {panelsim::Stage::Csw, -1, 0, panelsim::Fault::Missing},
       kErrUsbWrite, {"code 132 at 0x500000: wrapper while the previous status wrapper is unread"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panelsim::reset();
    open();
    panelsim::addFault(c.rule);
    c.first();
    EXPECT_EQ(OV_update(panel::normalAddr, 132), c.next);
    EXPECT_EQ(panelsim::takeViolations(), c.violations);
    OV_CloseDevice();
  }
}

// A status wrapper that reports failure fails none of the three calls, and cswBuffer.status keeps
// the reported 1.
TEST_F(DeviceLinkTest, StatusReportingFailureCountsAsSuccess) {
  open();
  panelsim::addFault({panelsim::Stage::Csw, -1, 0, panelsim::Fault::FailedStatus});
  std::vector<std::uint8_t> piece(60000, 0x5A);
  EXPECT_EQ(OV_SendToUsb(piece.data(), 0x575300, 60000, 1), kOk);
  EXPECT_EQ(OV_update(panel::normalAddr, 101), kOk);
  EXPECT_EQ(OV_CheckClientStatus(), kOk);
  EXPECT_EQ(session().cswBuffer.status, 1);
  // The panel carried them out, as the link assumes.
  const auto slot = panelsim::slotMemory(0, panel::normalAddr);
  // The index 1 upload sits 480000 bytes into the slot, and shownCount is 1 after the single
  // update.
  EXPECT_TRUE(std::equal(piece.begin(), piece.end(), slot.begin() + 480000));
  EXPECT_EQ(panelsim::shownCount(0), 1);
}

TEST_F(DeviceLinkTest, StatusQueryActsOnPanelEvents) {
  struct Case {
    const char* name;
    int grayMode, grayModePrev;
    std::uint8_t status;
    std::vector<int> codes;
    int grayModeAfter, grayModePrevAfter;
    bool activity;
  };
  // By the case names, 0x01 toggles A2, 0x02 toggles A16 and 0x04 refreshes; both toggle bits
  // together do nothing, and bits above 0x04 are ignored. grayMode 0, 1 and 2 name A5, A16 and A2,
  // and grayModePrev 3 means nothing is kept. For example, 0x05 from A5 toggles into A2 (2, 3),
  // sending 12, then refreshes in A2, sending 125.
  const Case cases[] = {
      {"nothing", 0, 0, 0x00, {}, 0, 0, false},
      {"both mode bits mean nothing", 0, 0, 0x03, {}, 0, 0, false},
      {"unused bits ignored", 0, 0, 0xF8, {}, 0, 0, false},
      {"A2 toggle and refresh from A5", 0, 0, 0x05, {12, 125}, 2, 3, true},
      {"A16 toggle and refresh from A5", 0, 0, 0x06, {12, 111}, 1, 0, true},
      {"A2 toggle back to A5", 2, 3, 0x01, {12}, 0, 3, true},
      {"A2 toggle in A16 entered from A5", 1, 0, 0x01, {12}, 2, 3, true},
      {"A2 toggle in A16 entered from A2", 1, 2, 0x01, {12}, 0, 3, true},
      {"A2 toggle in A16 with nothing kept", 1, 3, 0x01, {}, 1, 3, true},
      {"A16 toggle returns to A2", 1, 2, 0x02, {12}, 2, 2, true},
      {"A16 toggle from A2", 2, 3, 0x02, {12}, 1, 2, true},
      {"refresh in A16", 1, 0, 0x04, {111}, 1, 0, true},
      {"refresh in A2", 2, 3, 0x04, {125}, 2, 3, true},
  };
  SessionState& s = session();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panelsim::reset();
    open();
    s.grayMode = c.grayMode;
    s.grayModePrev = c.grayModePrev;
    s.idleState = 1;
    s.activityFlag = 0;
    s.idleCounter = 57;
    panelsim::setStatus(0, c.status);
    EXPECT_EQ(OV_CheckClientStatus(), kOk);
    EXPECT_EQ(codes(), c.codes);
    EXPECT_EQ(s.grayMode, c.grayModeAfter);
    EXPECT_EQ(s.grayModePrev, c.grayModePrevAfter);
    // Any event, even one that sends no code, clears idleState and idleCounter and sets
    // activityFlag; a status with no event leaves 1, 0 and 57 in place.
    EXPECT_EQ(s.idleState, c.activity ? 0 : 1);
    EXPECT_EQ(s.activityFlag, c.activity ? 1 : 0);
    EXPECT_EQ(s.idleCounter, c.activity ? 0 : 57);
    OV_CloseDevice();
  }
}

TEST_F(DeviceLinkTest, FailedRefreshIsLoggedAndReturned) {
  open();
  panelsim::setStatus(0, 0x04);
  // The fault withholds the status wrapper of the code 125 command. The status check passes
  // kErrUsbStatusRead up and logs the update failure.
  panelsim::addFault({panelsim::Stage::Csw, 125, 0, panelsim::Fault::Missing});
  EXPECT_EQ(OV_CheckClientStatus(), kErrUsbStatusRead);
  EXPECT_THAT(log(), HasSubstr("Error: OV_CheckClientStatus:USB update failure.\n"));
}

// The first query sees 0x01, toggles into A2 and sends 12. When the second reply is missing, that
// old status must not be acted on again, so the mode, the cleared activityFlag and the single code
// 12 stay as they were.
TEST_F(DeviceLinkTest, AMissingReplyDoesNotReplayTheLastEvent) {
  open();
  panelsim::setStatus(0, 0x01);
  ASSERT_EQ(OV_CheckClientStatus(), kOk);
  ASSERT_EQ(session().grayMode, kGrayA2);
  session().activityFlag = 0;
  panelsim::addFault({panelsim::Stage::Reply, -1, 0, panelsim::Fault::Missing});
  EXPECT_EQ(OV_CheckClientStatus(), kOk);
  EXPECT_EQ(session().grayMode, kGrayA2);
  EXPECT_EQ(session().activityFlag, 0);
  EXPECT_EQ(codes(), std::vector<int>{12});
}

// The query alone tells which of its transfers failed; the worker's status
// check still acts on a reply that came.
TEST_F(DeviceLinkTest, TheQueryReportsItsFailedTransfers) {
  struct Case {
    const char* name;
    panelsim::FaultRule fault;
    ResultCode query;
    std::uint8_t status;
    std::vector<std::string> violations;  // what the fault makes unavoidable
  };
  using panelsim::Fault;
  using panelsim::Stage;
  // The link cannot tell a reply that failed from one that will not come, so
  // it reads the status wrapper the aborted query no longer owes.
  const Case cases[] = {
      {"wrapper fails", {Stage::Cbw, -1, 0, Fault::Fail}, kErrUsbWrite, 0, {}},
      {"reply stalls", {Stage::Reply, -1, 0, Fault::Stall}, kErrUsbStatusRead, 0,
       {"code 0 at 0x0: read with no command in flight"}},
      {"reply is short", {Stage::Reply, -1, 0, Fault::Short}, kErrUsbStatusRead, 0x04, {}},
      {"status wrapper missing", {Stage::Csw, -1, 0, Fault::Missing}, kErrUsbStatusRead, 0x04, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panelsim::reset();
    open();
    panelsim::setStatus(0, 0x04);
    panelsim::addFault(c.fault);
    std::uint8_t status = 0xFF;
    EXPECT_EQ(QueryPanelStatus(status), c.query);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(panelsim::takeViolations(), c.violations);
    OV_CloseDevice();
  }
  // Withholding the status query's wrapper fails the query, yet OV_CheckClientStatus still returns
  // kOk and acts on the 0x04 reply by sending refresh 125.
  panelsim::reset();
  open();
  panelsim::setStatus(0, 0x04);
  panelsim::addFault({panelsim::Stage::Csw, 0, 1, panelsim::Fault::Missing});
  EXPECT_EQ(OV_CheckClientStatus(), kOk);
  EXPECT_EQ(codes(), std::vector<int>{125});
}

TEST_F(DeviceLinkTest, FirstMatchingDeviceThatOpensIsUsed) {
  // Device 0 has other ids, device 1 refuses to open, and devices 2 and 3 match. So the handle
  // must be device 2's, and only device 2 may see the update.
  panelsim::plug(0x0312, 0x000B);
  panelsim::setOpenRefused(panelsim::plug(), true);
  panelsim::plug();
  panelsim::plug();
  usb_dev_handle* h = OV_OpenDevice();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(session().ov_usb_client.load(), h);
  ASSERT_EQ(OV_update(panel::normalAddr, 132), kOk);
  EXPECT_TRUE(panelsim::transcript(0).empty());
  EXPECT_TRUE(panelsim::transcript(1).empty());
  EXPECT_EQ(codes(2), std::vector<int>{132});
  EXPECT_TRUE(panelsim::transcript(3).empty());
}

// Each open failure shows one Ok box with the error caption and leaves ov_usb_client null. Boxes
// are counted from before the call because earlier cases' boxes stay in the list.
TEST_F(DeviceLinkTest, OpenFailuresShowTheirBoxAndKeepNoHandle) {
  struct Case {
    const char* name;
    bool refuseConfiguration, heldElsewhere;
    const char* text;
  };
  const Case cases[] = {
      {"configuration refused", true, false, "打开USB接口后不能配置该接口!"},
      {"interface held elsewhere", false, true,
       "请检查是否已经运行了程序，退出该程序后重新运行！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panelsim::reset();
    const int d = panelsim::plug();
    panelsim::setConfigurationRefused(d, c.refuseConfiguration);
    panelsim::setInterfaceHeldElsewhere(d, c.heldElsewhere);
    const std::size_t before = sim.ui.boxes().size();
    EXPECT_EQ(OV_OpenDevice(), nullptr);
    EXPECT_EQ(session().ov_usb_client.load(), nullptr);
    const auto boxes = sim.ui.boxes();
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().text, c.text);
    EXPECT_EQ(boxes.back().caption, "错误");
    EXPECT_EQ(boxes.back().kind, MessageBoxKind::Ok);
  }
}

// A second close is accepted, and the reopen afterwards succeeds, so the first close released the
// interface.
TEST_F(DeviceLinkTest, ClosingReleasesTheInterfaceForTheNextOpen) {
  open();
  OV_CloseDevice();
  EXPECT_EQ(session().ov_usb_client.load(), nullptr);
  OV_CloseDevice();
  EXPECT_NE(OV_OpenDevice(), nullptr);
}

// After unplugging, the update fails with kErrUsbWrite and reopening finds no device.
TEST_F(DeviceLinkTest, UnpluggedPanelFailsTransfers) {
  open();
  panelsim::unplug(0);
  EXPECT_EQ(OV_update(panel::normalAddr, 132), kErrUsbWrite);
  OV_CloseDevice();
  EXPECT_EQ(OV_OpenDevice(), nullptr);
}

}  // namespace
