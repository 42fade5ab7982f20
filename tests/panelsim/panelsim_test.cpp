/*
 * Drives the emulated panel through the libusb-0.1 calls on the fixture's handle and checks what
 * it recorded through panelsim's transcript, violations, slot memory, shown image and shown count.
 * Each test writes command wrappers, data and zero-length packets and reads replies and status
 * wrappers. The cases cover refused commands, commands out of order, injected faults, unplugging
 * and resets. The fixture's destructor expects no violation left untaken, so each test that
 * provokes one also drains it with takeViolations.
 */
#include <gmock/gmock.h>
#include <usb.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "device/panel_protocol.h"
#include "panelsim.h"
#include "panelsim/panelsim_fixture.h"

namespace {

// Each malformed wrapper, or an overrunning data phase, must stall, add exactly one failed
// transcript entry with that violation text, and leave every slot at zero.
TEST_F(PanelsimTest, MalformedCommandsStallAndChangeNothing) {
  struct Case {
    const char* name;
    Bytes cbw;
    int dataBytes;
    const char* violation;
  };
  // Most cases change one byte of this 60000-byte 1-bit upload through with; the offsets count
  // from the wrapper's start, so 13 is the LUN, 14 the command block length, and CB[n] sits at
  // byte 15 + n (21 is CB[6], 22 and 23 are CB[7..8]).
  const Bytes upload = wrapper(0xE8, 1, panel::normalAddr, 60000);
  // Dropping the last byte leaves a 30-byte wrapper.
  Bytes shortWrapper = upload;
  shortWrapper.pop_back();
  const Case cases[] = {
      {"bad signature", with(upload, 0, 'X'), 0, "signature is not USBC"},
      {"30-byte wrapper", shortWrapper, 0, "wrapper of 30 bytes"},
      {"wrong tag", with(upload, 4, 0x79), 0, "tag is not 0x12345678"},
      {"LUN 1", with(upload, 13, 1), 0, "LUN 1"},
      {"bad command block length", with(upload, 14, 12), 0, "command block length 12"},
      {"reserved CB[6] set", with(upload, 21, 1), 0, "reserved CB[6] is not zero"},
      {"reserved CB[9] set", with(upload, 24, 1), 0, "reserved CB[9] is not zero"},
      {"reserved CB[15] set", with(upload, 30, 1), 0, "reserved CB[15] is not zero"},
      {"unknown opcode", wrapper(0xE7, 1, panel::normalAddr, 60000), 0, "unknown opcode 0xE7"},
      {"unknown code", wrapper(0xE8, 2, panel::normalAddr, 60000), 0, "unknown command code 2"},
      {"upload reading device to host", wrapper(0xE8, 1, panel::normalAddr, 60000, 0x80), 0,
       "write command with flags 0x80"},
      {"upload CB[7..8] not the low bits of its length", with(wrapper(0xE8, 3, panel::normalAddr, 240000), 22, 0xEA), 0,
       "upload with CB[7..8] = 0xEA80, not the low 16 bits of its length"},
      {"upload without data", wrapper(0xE8, 1, panel::normalAddr, 0), 0, "upload without data"},
      {"address outside any slot", wrapper(0xE8, 1, 0x400000, 60000), 0,
       "upload to 0x400000, not a band of a slot"},
      {"upload off a band boundary", wrapper(0xE8, 3, panel::normalAddr + 240000, 240000), 0,
       "upload to 0x53A980, not a band of a slot"},
      {"4-bit upload into an image slot", wrapper(0xE8, 3, panel::startImageAddr, 240000), 0,
       "4-bit upload into an image slot"},
      {"upload running past its slot", wrapper(0xE8, 1, panel::normalAddr + 3 * 480000, 480001), 0,
       "upload running past its slot"},
      {"update announcing data", wrapper(0xE8, 101, panel::normalAddr, 10), 0, "update announcing 10 bytes"},
      {"update with CB[7..8] = EA 60", with(with(update(101), 22, 0xEA), 23, 0x60), 0,
       "update with CB[7..8] = 0xEA60"},
      {"update off the live slot", update(101, panel::normalAddr + 480000), 0, "update at 0x575300"},
      {"image update on the live slot", update(109), 0, "image update at 0x500000"},
      {"status query without direction", wrapper(0xEA, 0, 0, 10, 0x00), 0, "status query with flags 0x00"},
      {"status query asking 60000 bytes", wrapper(0xEA, 0, 0, 60000, 0x80), 0,
       "status query announcing 60000 bytes"},
      {"status query with CB[1] = 1", with(statusQuery(), 16, 1), 0, "status query with CB[1] = 1"},
      {"status query with an address", with(statusQuery(), 20, 1), 0, "status query with an address"},
      {"status query with CB[7..8] = 0", with(with(statusQuery(), 22, 0), 23, 0), 0,
       "status query with CB[7..8] = 0x0000"},
      {"data longer than announced", upload, 60001, "more data than announced"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = panelsim::transcript(0).size();
    // A dataBytes of 0 means the wrapper itself is refused; otherwise the wrapper is taken and the
    // data phase runs past its announced length.
    if (c.dataBytes == 0) {
      EXPECT_EQ(write(c.cbw), kStalled);
    } else {
      ASSERT_EQ(write(c.cbw), 31);
      // The transfer that runs over stalls; those before it came whole.
      const int whole = (c.dataBytes - 1) / kLargestTransfer * kLargestTransfer;
      // With a largest transfer of 16384 bytes, 60001 bytes give 60000 / 16384 = 3 whole
      // transfers, 49152 bytes returned, and the fourth stalls; if the largest transfer exceeds
      // 60000, the first one overruns and the write returns kStalled.
      EXPECT_EQ(write(Bytes(c.dataBytes, 0xFF)), whole > 0 ? whole : kStalled);
    }
    const auto t = panelsim::transcript(0);
    ASSERT_EQ(t.size(), before + 1);
    EXPECT_FALSE(t.back().ok);
    EXPECT_EQ(t.back().violation, c.violation);
    // Taking the violation here keeps the count right for the next case and for the destructor's
    // check.
    EXPECT_EQ(panelsim::takeViolations().size(), 1u);
    // The read itself adds a second violation, taken just below; it names code 0 at 0x0 because no
    // command is in hand.
    EXPECT_EQ(readStatusWrapper(), -ETIMEDOUT);  // no status for a refused command
    EXPECT_THAT(panelsim::takeViolations(),
                ::testing::ElementsAre("code 0 at 0x0: read with no command in flight"));
  }
  // Refusal must not touch memory: after every case, all three slots are still all zeros and no
  // update was shown.
  for (std::uint32_t slot : {panel::normalAddr, panel::startImageAddr, panel::closeImageAddr}) {
    const Bytes memory = panelsim::slotMemory(0, slot);
    EXPECT_EQ(std::count(memory.begin(), memory.end(), 0), std::ptrdiff_t(memory.size()));
  }
  EXPECT_EQ(panelsim::shownCount(0), 0);
}

// One accepted command of each kind: 1-bit uploads to a live band, an image band and a whole image
// slot, a 4-bit upload to the third live band, then each update code.
TEST_F(PanelsimTest, WellFormedWrappersOfEveryKindAreTaken) {
  const Bytes cases[] = {
      wrapper(0xE8, 1, panel::normalAddr + 3 * 480000, 60000),
      wrapper(0xE8, 1, panel::startImageAddr + 480000, 60000),
      wrapper(0xE8, 1, panel::closeImageAddr, 240000),
      wrapper(0xE8, 3, panel::normalAddr + 2 * 480000, 240000),
  };
  for (const Bytes& cbw : cases) {
    ASSERT_EQ(write(cbw), 31);
    // The announced length comes back from bytes 8..11 of the wrapper and is sent in 60000-byte
    // writes, so 240000 takes four.
    const std::uint32_t length = panel::getLe32(cbw.data() + 8);
    for (std::uint32_t sent = 0; sent < length; sent += 60000) ASSERT_EQ(write(Bytes(60000, 0x11)), 60000);
    ASSERT_EQ(readStatusWrapper(), 13);
  }
  for (std::uint8_t code : {12, 71, 101, 111, 125, 132}) {
    ASSERT_EQ(write(update(code)), 31) << int(code);
    ASSERT_EQ(write(Bytes{}), 0);
    ASSERT_EQ(readStatusWrapper(), 13);
  }
  for (const auto& c : panelsim::transcript(0)) EXPECT_TRUE(c.ok && c.violation.empty()) << c.code;
}

// One command at a time: each ends with its status wrapper read, an update
// only once its zero-length packet came.
TEST_F(PanelsimTest, ASecondCommandBeforeTheFirstEndedStalls) {
  // One step of a case, either a write or a read.
  struct Transfer {
    Bytes out;     // written; empty with `in` set means a zero-length packet
    int in;        // bytes read instead, or 0
    int expected;  // what the transfer returns
  };
  struct Case {
    const char* name;
    std::vector<Transfer> transfers;
    const char* violation;  // of the last command
    int shown;              // updates carried out
  };
  // Writing this empty vector sends a zero-length packet.
  const Bytes zlp;
  const Case cases[] = {
      {"status wrapper of an update before its zero-length packet",
       {{update(101), 0, 31}, {{}, 13, kStalled}},
       "status wrapper read before the zero-length packet", 0},
      {"wrapper while the status wrapper is unread",
       {{update(101), 0, 31}, {zlp, 0, 0}, {update(132), 0, kStalled}},
       "wrapper while the previous status wrapper is unread", 1},
      {"wrapper while the status reply is unread",
       {{statusQuery(), 0, 31}, {update(132), 0, kStalled}},
       "wrapper while the previous status reply is unread", 0},
      {"wrapper before the zero-length packet",
       {{update(101), 0, 31}, {update(132), 0, kStalled}},
       "wrapper before the zero-length packet of the previous update", 0},
      {"zero-length packet in an upload's data phase",
       {{wrapper(0xE8, 1, panel::normalAddr, 120000), 0, 31}, {Bytes(60000, 0xFF), 0, 60000},
        {zlp, 0, kStalled}},
       "zero-length packet in the data phase", 0},
      {"zero-length packet outside a command", {{zlp, 0, kStalled}},
       "zero-length packet outside a command", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts on a fresh panel; after the reset the old handle's panel is gone, so the
    // bus is rescanned and a new handle opened and claimed.
    panelsim::reset();
    panelsim::plug();
    usb_find_devices();
    usb_close(handle);
    handle = usb_open(usb_get_busses()->devices);
    ASSERT_EQ(usb_claim_interface(handle, 0), 0);
    for (const Transfer& t : c.transfers) {
      Bytes in(t.in);
      // A nonzero in chooses a read of that many bytes; otherwise out is written.
      EXPECT_EQ(t.in ? read(in) : write(t.out), t.expected);
    }
    const auto commands = panelsim::transcript(0);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back().violation, c.violation);
    EXPECT_FALSE(commands.back().ok);
    EXPECT_EQ(panelsim::takeViolations().size(), 1u);
    // Only the second case reaches 1: its update got its zero-length packet and was carried out
    // before the next wrapper was refused.
    EXPECT_EQ(panelsim::shownCount(0), c.shown);
    // The panel is ready for the next command, which is not taken as data.
    ASSERT_EQ(write(update(132)), 31);
    ASSERT_EQ(write(zlp), 0);
    ASSERT_EQ(readStatusWrapper(), 13);
    const Bytes live = panelsim::slotMemory(0, panel::normalAddr);
    EXPECT_EQ(std::count(live.begin(), live.end(), 0), std::ptrdiff_t(live.size()));
  }
}

TEST_F(PanelsimTest, StatusEventIsReportedOnce) {
  // A pending status of 0x06 is reported by the first query and cleared, so the second reports
  // 0x00.
  panelsim::setStatus(0, 0x06);
  for (std::uint8_t expected : {0x06, 0x00}) {
    ASSERT_EQ(write(statusQuery()), 31);
    Bytes reply(10, 0xEE);
    ASSERT_EQ(read(reply), 10);
    EXPECT_EQ(reply, Bytes({expected, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    Bytes csw(13);
    ASSERT_EQ(read(csw), 13);
    // The status wrapper starts with USBS and echoes the tag 0x12345678 in little-endian byte
    // order.
    EXPECT_EQ(std::memcmp(csw.data(), "USBS", 4), 0);
    EXPECT_EQ(std::memcmp(csw.data() + 4, "\x78\x56\x34\x12", 4), 0);
  }
}

// The 1-bit frame has 200 bytes per 1600-pixel row, rows counted from the bottom, and pixel X = 0
// in bit 0x01 of the row's last byte; the shown image is one byte per pixel, top row first.
TEST_F(PanelsimTest, ShowsTheFrameUprightWithItsLeftPixelInTheLastByte) {
  Bytes frame(240000, 0x00);
  frame[199] = 0x01;                // frame row 0 (the picture's bottom row), X = 0
  frame[1199 * 200 + 0] = 0x80;     // top row, X = 1599
  showFrame1bpp(frame);
  const Bytes shown = panelsim::shownImage(0);
  ASSERT_EQ(shown.size(), 1600u * 1200u);
  // Frame row 0 is the shown image's row 1199, so its X = 0 lands at 1199 * 1600; frame byte 1199
  // * 200 bit 0x80 is the top row's X = 1599.
  EXPECT_EQ(shown[1199 * 1600 + 0], 255);  // bottom-left
  EXPECT_EQ(shown[1599], 255);             // top-right
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 255), 2);
  EXPECT_EQ(panelsim::shownCount(0), 1);
}

TEST_F(PanelsimTest, ShowsFourBitFramesAndStoredImages) {
  // A 4-bit row has 800 bytes; byte 799, the bottom row's last, holds X = 0 in its high nibble and
  // X = 1 in its low one.
  Bytes frame(960000, 0x00);
  frame[799] = 0xF8;  // bottom row: X = 0 white, X = 1 level 8
  for (std::uint32_t k = 0; k < 4; ++k) {
    ASSERT_EQ(write(wrapper(0xE8, 3, panel::normalAddr + k * 480000, 240000)), 31);
    ASSERT_EQ(write(Bytes(frame.begin() + k * 240000, frame.begin() + (k + 1) * 240000)), 240000);
    ASSERT_EQ(readStatusWrapper(), 13);
  }
  ASSERT_EQ(write(update(71)), 31);
  ASSERT_EQ(write(Bytes{}), 0);
  // The image is read before the status wrapper: the update is shown once its zero-length packet
  // arrives.
  Bytes shown = panelsim::shownImage(0);
  EXPECT_EQ(shown[1199 * 1600 + 0], 255);
  // Level 8 shows as 8 * 17 = 136, as level 15 shows as 255.
  EXPECT_EQ(shown[1199 * 1600 + 1], 136);

  ASSERT_EQ(readStatusWrapper(), 13);
  // Update 109 shows the stored image slot, never uploaded here, so the panel goes all black while
  // the count reaches 2.
  ASSERT_EQ(write(update(109, panel::startImageAddr)), 31);
  ASSERT_EQ(write(Bytes{}), 0);
  ASSERT_EQ(readStatusWrapper(), 13);
  shown = panelsim::shownImage(0);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 0), std::ptrdiff_t(shown.size()));
  EXPECT_EQ(panelsim::shownCount(0), 2);
}

TEST_F(PanelsimTest, UnpluggedDeviceVanishesFromTheBus) {
  panelsim::unplug(0);
  // After unplugging, the open handle's requests fail with ENODEV, and a rescan finds no device.
  EXPECT_EQ(write(update(132)), -ENODEV);
  usb_find_devices();
  EXPECT_EQ(usb_get_busses()->devices, nullptr);
}

// A reset frees the devices no handle refers to; one still open outlives it.
TEST_F(PanelsimTest, HandleKeptAcrossResetsFindsItsPanelGone) {
  // The fixture's handle still refers to the first device, which outlives both resets but answers
  // every request with ENODEV.
  panelsim::reset();
  panelsim::plug();
  panelsim::reset();
  EXPECT_EQ(write(wrapper(0xE8, 132, panel::normalAddr, 0)), -ENODEV);
  Bytes csw(13);
  EXPECT_EQ(read(csw), -ENODEV);
}

TEST_F(PanelsimTest, SecondClaimOfTheInterfaceIsRefused) {
  // The fixture's handle already holds interface 0.
  usb_dev_handle* other = usb_open(usb_get_busses()->devices);
  EXPECT_EQ(usb_claim_interface(other, 0), -EBUSY);
  usb_close(other);
}

// As libusb-0.1 over usbfs: a node the user may read but not write opens
// read-only, and every request on that handle is refused with EPERM.
TEST_F(PanelsimTest, ANodeOnlyReadableOpensButRefusesEveryRequest) {
  // The node opens read-only: the handle exists, but each request below must fail with EPERM both
  // as its return value and in errno.
  panelsim::setWriteRefused(0, true);
  usb_dev_handle* other = usb_open(usb_get_busses()->devices);
  ASSERT_NE(other, nullptr);
  const Bytes query = statusQuery();
  Bytes reply(10);
  struct Case {
    const char* request;
    std::function<int()> call;
  };
  const Case cases[] = {
      {"set configuration", [&] { return usb_set_configuration(other, 1); }},
      {"claim", [&] { return usb_claim_interface(other, 0); }},
      {"release", [&] { return usb_release_interface(other, 0); }},
      {"bulk write", [&] {
         return usb_bulk_write(other, 0x01, reinterpret_cast<const char*>(query.data()), 31, 5000);
       }},
      {"bulk read", [&] {
         return usb_bulk_read(other, 0x81, reinterpret_cast<char*>(reply.data()), 10, 5000);
       }},
  };
  for (const Case& c : cases) {
    // Cleared first so the check sees the value this call set.
    errno = 0;
    EXPECT_EQ(c.call(), -EPERM) << c.request;
    EXPECT_EQ(errno, EPERM) << c.request;
  }
  EXPECT_EQ(usb_close(other), 0);
  // None of the refused requests reached the panel as a command.
  EXPECT_EQ(panelsim::commandCount(0), 0u);
}

TEST_F(PanelsimTest, ShortWriteBeyondTheAnnouncedLengthRecordsOnlyWhatWasAnnounced) {
  panelsim::addFault({panelsim::Stage::Data, -1, 0, panelsim::Fault::Short});
  ASSERT_EQ(write(wrapper(0xE8, 1, panel::normalAddr, 60000)), 31);
  // The first transfer comes half through, and no further than announced.
  const int moved = std::min(60000, std::min(180000, kLargestTransfer) / 2);
  EXPECT_EQ(write(Bytes(180000, 0xFF)), moved);
  const auto t = panelsim::transcript(0);
  ASSERT_EQ(t.size(), 1u);
  // The transcript counts only the bytes that moved, the command failed, and nothing was stored in
  // the live slot.
  EXPECT_EQ(t[0].data, std::uint32_t(moved));
  EXPECT_FALSE(t[0].ok);
  const Bytes live = panelsim::slotMemory(0, panel::normalAddr);
  EXPECT_EQ(std::count(live.begin(), live.end(), 0), std::ptrdiff_t(live.size()));
}

TEST_F(PanelsimTest, AWrapperLostOnTheWayIsMarkedNotReceived) {
  panelsim::addFault({panelsim::Stage::Cbw, 101, 0, panelsim::Fault::Fail});
  // The wrapper fails kFailedAttempts times; each attempt is its own transcript entry marked not
  // received, and update 132 then goes through.
  EXPECT_EQ(write(update(101)), kFailed);
  EXPECT_EQ(write(update(132)), 31);
  EXPECT_EQ(write(Bytes{}), 0);
  EXPECT_EQ(readStatusWrapper(), 13);
  const auto t = panelsim::transcript(0);
  ASSERT_EQ(t.size(), kFailedAttempts + 1u);
  for (int i = 0; i < kFailedAttempts; ++i) {
    EXPECT_EQ(t[i].code, 101);
    EXPECT_FALSE(t[i].received);
    EXPECT_FALSE(t[i].ok);
  }
  EXPECT_TRUE(t.back().received && t.back().ok);
  EXPECT_EQ(panelsim::shownCount(0), 0);
}

// A stalled transfer ends the command in hand as a failed one does; the panel
// takes the next wrapper as usual.
TEST_F(PanelsimTest, AStalledTransferAbortsItsCommand) {
  // The stall ends the first update 101 without a violation; the same update sent again is carried
  // out, so one frame is shown.
  panelsim::addFault({panelsim::Stage::Zlp, 101, 1, panelsim::Fault::Stall});
  ASSERT_EQ(write(update(101)), 31);
  EXPECT_EQ(write(Bytes{}), kStalled);
  ASSERT_EQ(write(update(101)), 31);
  ASSERT_EQ(write(Bytes{}), 0);
  EXPECT_EQ(readStatusWrapper(), 13);
  const auto t = panelsim::transcript(0);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_FALSE(t[0].ok);
  EXPECT_TRUE(t[1].ok);
  EXPECT_EQ(panelsim::shownCount(0), 1);
  EXPECT_TRUE(panelsim::takeViolations().empty());
}

TEST_F(PanelsimTest, FailedStatusIsReportedForACommandCarriedOut) {
  panelsim::addFault({panelsim::Stage::Csw, 101, 0, panelsim::Fault::FailedStatus});
  ASSERT_EQ(write(update(101)), 31);
  ASSERT_EQ(write(Bytes{}), 0);
  Bytes csw(13);
  ASSERT_EQ(read(csw), 13);
  EXPECT_EQ(std::memcmp(csw.data(), "USBS", 4), 0);
  // Byte 12 is the status; 1 reports a failure although the update ran and its transcript entry is
  // ok.
  EXPECT_EQ(csw[12], 1);
  EXPECT_EQ(panelsim::shownCount(0), 1);
  EXPECT_TRUE(panelsim::transcript(0).back().ok);
}

TEST(PanelsimFaults, RulesParse) {
  std::vector<panelsim::FaultRule> rules;
  // A rule is a stage, an optional @n or #code, a colon and a fault; rules are separated by
  // commas.
  ASSERT_TRUE(panelsim::parseFaults("data@2:short,zlp#101:fail,csw:missing,csw#1:failed-status,cbw:stall", rules));
  ASSERT_EQ(rules.size(), 5u);
  EXPECT_EQ(rules[0].stage, panelsim::Stage::Data);
  EXPECT_EQ(rules[0].nth, 2);
  EXPECT_EQ(rules[0].fault, panelsim::Fault::Short);
  EXPECT_EQ(rules[1].stage, panelsim::Stage::Zlp);
  EXPECT_EQ(rules[1].code, 101);
  EXPECT_EQ(rules[2].fault, panelsim::Fault::Missing);
  EXPECT_EQ(rules[3].fault, panelsim::Fault::FailedStatus);
  EXPECT_EQ(rules[4].fault, panelsim::Fault::Stall);
  std::vector<panelsim::FaultRule> none;
  EXPECT_TRUE(panelsim::parseFaults("", none));
  EXPECT_TRUE(none.empty());
  // Rejected: no fault, unknown fault or stage, @0, a non-number, an empty code, a trailing comma,
  // and a fault its stage cannot take.
  for (const char* bad : {"data", "data:explode", "disk:fail", "data@0:fail", "data@x:fail",
                          "data#:fail", "data:fail,", "data:missing", "reply:failed-status",
                          "zlp:short", "data:fail,disk:fail"}) {
    EXPECT_FALSE(panelsim::parseFaults(bad, none)) << bad;
  }
  // A failed parse leaves the output empty even when an earlier rule in the string was good.
  EXPECT_TRUE(none.empty());
}

TEST_F(PanelsimTest, WritesTranscriptAndPictureToItsDirectory) {
  const std::string dir = (std::filesystem::temp_directory_path() / "panelsim-out").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  panelsim::setOutputDirectory(dir);
  showFrame1bpp(Bytes(240000, 0xFF));
  // The stalled 132 is logged as not received; the refused 109 on the live slot is a violation,
  // taken below.
  panelsim::addFault({panelsim::Stage::Cbw, 132, 1, panelsim::Fault::Stall});
  ASSERT_EQ(write(update(132)), kStalled);
  ASSERT_EQ(write(update(109)), kStalled);
  EXPECT_THAT(panelsim::takeViolations(), ::testing::ElementsAre("code 109 at 0x500000: image update at 0x500000"));
  std::ifstream in(dir + "/transcript.jsonl");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Four uploads and update 101 from showFrame1bpp, then the stalled 132 and the refused 109.
  ASSERT_EQ(lines.size(), 7u);
  // Only an upload's line carries writes, the number of transfers its 60000 bytes took.
  EXPECT_EQ(lines[0], R"({"opcode":232,"code":1,"address":5242880,"length":60000,"data":60000,"ok":true,"writes":)" +
                          std::to_string(transfersOfWrite(60000)) + "}");
  EXPECT_EQ(lines[4], R"({"opcode":232,"code":101,"address":5242880,"length":0,"data":0,"ok":true})");
  EXPECT_EQ(lines[5], R"({"opcode":232,"code":132,"address":5242880,"length":0,"data":0,"ok":false,"received":false})");
  EXPECT_EQ(lines[6], R"({"opcode":232,"code":109,"address":5242880,"length":0,"data":0,"ok":false,"violation":"image update at 0x500000"})");
  EXPECT_TRUE(std::filesystem::exists(dir + "/panel.png"));
  std::filesystem::remove_all(dir);
}

}  // namespace
