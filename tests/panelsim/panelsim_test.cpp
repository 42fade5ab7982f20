#include <gmock/gmock.h>
#include <usb.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "device/panel_protocol.h"
#include "panelsim.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Talks to the emulated panel directly, below the program's link.
class PanelsimTest : public ::testing::Test {
 protected:
  PanelsimTest() {
    panelsim::reset();
    panelsim::plug();
    usb_init();
    usb_find_busses();
    usb_find_devices();
    handle = usb_open(usb_get_busses()->devices);
    EXPECT_EQ(usb_claim_interface(handle, 0), 0);
  }
  ~PanelsimTest() override {
    usb_close(handle);
    panelsim::reset();
  }

  static Bytes wrapper(std::uint8_t opcode, std::uint8_t code, std::uint32_t address,
                       std::uint32_t length, std::uint8_t flags = 0) {
    panel::CommandBlockWrapper cbw{};
    panel::putLe32(cbw.signature, panel::kCbwSignature);
    panel::putLe32(cbw.tag, panel::kCbwTag);
    panel::putLe32(cbw.dataTransferLength, length);
    cbw.flags = flags;
    cbw.commandBlockLength = panel::kCommandBlockLength;
    cbw.cb[0] = opcode;
    cbw.cb[1] = code;
    panel::putBe32(cbw.cb + 2, address);
    Bytes b(sizeof cbw);
    std::memcpy(b.data(), &cbw, sizeof cbw);
    return b;
  }

  int write(const Bytes& b) {
    return usb_bulk_write(handle, 0x01, reinterpret_cast<const char*>(b.data()),
                          static_cast<int>(b.size()), 5000);
  }
  int read(Bytes& b) {
    return usb_bulk_read(handle, 0x81, reinterpret_cast<char*>(b.data()),
                         static_cast<int>(b.size()), 5000);
  }
  int readStatusWrapper() {
    Bytes csw(13);
    return read(csw);
  }

  // Uploads one 1-bit frame to the live slot and shows it.
  void showFrame1bpp(const Bytes& frame) {
    for (std::uint32_t k = 0; k < 4; ++k) {
      ASSERT_EQ(write(wrapper(0xE8, 1, panel::normalAddr + k * 480000, 60000)), 31);
      ASSERT_EQ(write(Bytes(frame.begin() + k * 60000, frame.begin() + (k + 1) * 60000)), 60000);
      ASSERT_EQ(readStatusWrapper(), 13);
    }
    ASSERT_EQ(write(wrapper(0xE8, 101, panel::normalAddr, 0)), 31);
    ASSERT_EQ(write(Bytes{}), 0);
    ASSERT_EQ(readStatusWrapper(), 13);
  }

  usb_dev_handle* handle = nullptr;
};

TEST_F(PanelsimTest, MalformedCommandsStallAndChangeNothing) {
  struct Case {
    const char* name;
    Bytes cbw;
    int dataBytes;
  };
  Bytes badSignature = wrapper(0xE8, 1, panel::normalAddr, 60000);
  badSignature[0] = 'X';
  Bytes shortWrapper = wrapper(0xE8, 1, panel::normalAddr, 60000);
  shortWrapper.pop_back();
  Bytes badBlockLength = wrapper(0xE8, 1, panel::normalAddr, 60000);
  badBlockLength[14] = 12;
  const Case cases[] = {
      {"bad signature", badSignature, 0},
      {"30-byte wrapper", shortWrapper, 0},
      {"bad command block length", badBlockLength, 0},
      {"unknown opcode", wrapper(0xE7, 1, panel::normalAddr, 60000), 0},
      {"unknown code", wrapper(0xE8, 2, panel::normalAddr, 60000), 0},
      {"address outside any slot", wrapper(0xE8, 1, 0x400000, 60000), 0},
      {"upload running past its slot", wrapper(0xE8, 1, panel::normalAddr + 1900000, 60000), 0},
      {"update announcing data", wrapper(0xE8, 101, panel::normalAddr, 10), 0},
      {"image update on the live slot", wrapper(0xE8, 109, panel::normalAddr, 0), 0},
      {"status query without direction", wrapper(0xEA, 0, 0, 10, 0x00), 0},
      {"data longer than announced", wrapper(0xE8, 1, panel::normalAddr, 60000), 60001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = panelsim::transcript(0).size();
    if (c.dataBytes == 0) {
      EXPECT_EQ(write(c.cbw), -EPIPE);
    } else {
      ASSERT_EQ(write(c.cbw), 31);
      EXPECT_EQ(write(Bytes(c.dataBytes, 0xFF)), -EPIPE);
    }
    const auto t = panelsim::transcript(0);
    ASSERT_EQ(t.size(), before + 1);
    EXPECT_FALSE(t.back().ok);
    EXPECT_EQ(readStatusWrapper(), -ETIMEDOUT);  // no status for a refused command
  }
  for (std::uint32_t slot : {panel::normalAddr, panel::startImageAddr, panel::closeImageAddr}) {
    const Bytes memory = panelsim::slotMemory(0, slot);
    EXPECT_EQ(std::count(memory.begin(), memory.end(), 0), std::ptrdiff_t(memory.size()));
  }
  EXPECT_EQ(panelsim::shownCount(0), 0);
}

TEST_F(PanelsimTest, StatusEventIsReportedOnce) {
  panelsim::setStatus(0, 0x06);
  for (std::uint8_t expected : {0x06, 0x00}) {
    ASSERT_EQ(write(wrapper(0xEA, 0, 0, 10, 0x80)), 31);
    Bytes reply(10, 0xEE);
    ASSERT_EQ(read(reply), 10);
    EXPECT_EQ(reply, Bytes({expected, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    Bytes csw(13);
    ASSERT_EQ(read(csw), 13);
    EXPECT_EQ(std::memcmp(csw.data(), "USBS", 4), 0);
    EXPECT_EQ(std::memcmp(csw.data() + 4, "\x78\x56\x34\x12", 4), 0);
  }
}

TEST_F(PanelsimTest, ShowsTheFrameUprightWithItsLeftPixelInTheLastByte) {
  Bytes frame(240000, 0x00);
  frame[199] = 0x01;                // frame row 0 (the picture's bottom row), X = 0
  frame[1199 * 200 + 0] = 0x80;     // top row, X = 1599
  showFrame1bpp(frame);
  const Bytes shown = panelsim::shownImage(0);
  ASSERT_EQ(shown.size(), 1600u * 1200u);
  EXPECT_EQ(shown[1199 * 1600 + 0], 255);  // bottom-left
  EXPECT_EQ(shown[1599], 255);             // top-right
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 255), 2);
  EXPECT_EQ(panelsim::shownCount(0), 1);
}

TEST_F(PanelsimTest, ShowsFourBitFramesAndStoredImages) {
  Bytes frame(960000, 0x00);
  frame[799] = 0xF8;  // bottom row: X = 0 white, X = 1 level 8
  for (std::uint32_t k = 0; k < 4; ++k) {
    ASSERT_EQ(write(wrapper(0xE8, 3, panel::normalAddr + k * 480000, 240000)), 31);
    ASSERT_EQ(write(Bytes(frame.begin() + k * 240000, frame.begin() + (k + 1) * 240000)), 240000);
    ASSERT_EQ(readStatusWrapper(), 13);
  }
  ASSERT_EQ(write(wrapper(0xE8, 71, panel::normalAddr, 0)), 31);
  Bytes shown = panelsim::shownImage(0);
  EXPECT_EQ(shown[1199 * 1600 + 0], 255);
  EXPECT_EQ(shown[1199 * 1600 + 1], 136);

  ASSERT_EQ(readStatusWrapper(), 13);
  ASSERT_EQ(write(wrapper(0xE8, 109, panel::startImageAddr, 0)), 31);
  shown = panelsim::shownImage(0);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 0), std::ptrdiff_t(shown.size()));
  EXPECT_EQ(panelsim::shownCount(0), 2);
}

TEST_F(PanelsimTest, UnpluggedDeviceVanishesFromTheBus) {
  panelsim::unplug(0);
  EXPECT_EQ(write(wrapper(0xE8, 132, panel::normalAddr, 0)), -ENODEV);
  usb_find_devices();
  EXPECT_EQ(usb_get_busses()->devices, nullptr);
}

// A reset frees the devices no handle refers to; one still open outlives it.
TEST_F(PanelsimTest, HandleKeptAcrossResetsFindsItsPanelGone) {
  panelsim::reset();
  panelsim::plug();
  panelsim::reset();
  EXPECT_EQ(write(wrapper(0xE8, 132, panel::normalAddr, 0)), -ENODEV);
  Bytes csw(13);
  EXPECT_EQ(read(csw), -ENODEV);
}

TEST_F(PanelsimTest, SecondClaimOfTheInterfaceIsRefused) {
  usb_dev_handle* other = usb_open(usb_get_busses()->devices);
  EXPECT_EQ(usb_claim_interface(other, 0), -EBUSY);
  usb_close(other);
}

TEST(PanelsimFaults, RulesParse) {
  std::vector<panelsim::FaultRule> rules;
  ASSERT_TRUE(panelsim::parseFaults("data@2:short,zlp#101:fail,csw:missing", rules));
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0].stage, panelsim::Stage::Data);
  EXPECT_EQ(rules[0].nth, 2);
  EXPECT_EQ(rules[0].fault, panelsim::Fault::Short);
  EXPECT_EQ(rules[1].stage, panelsim::Stage::Zlp);
  EXPECT_EQ(rules[1].code, 101);
  EXPECT_EQ(rules[2].fault, panelsim::Fault::Missing);
  std::vector<panelsim::FaultRule> none;
  EXPECT_TRUE(panelsim::parseFaults("", none));
  EXPECT_TRUE(none.empty());
  for (const char* bad : {"data", "data:explode", "disk:fail", "data@0:fail", "data@x:fail",
                          "data#:fail", "data:fail,"}) {
    EXPECT_FALSE(panelsim::parseFaults(bad, none)) << bad;
  }
}

TEST_F(PanelsimTest, WritesTranscriptAndPictureToItsDirectory) {
  const std::string dir = (std::filesystem::temp_directory_path() / "panelsim-out").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  panelsim::setOutputDirectory(dir);
  showFrame1bpp(Bytes(240000, 0xFF));
  std::ifstream in(dir + "/transcript.jsonl");
  std::string first, last, line;
  std::getline(in, first);
  while (std::getline(in, line)) last = line;
  EXPECT_EQ(first, R"({"opcode":232,"code":1,"address":5242880,"length":60000,"data":60000,"ok":true})");
  EXPECT_EQ(last, R"({"opcode":232,"code":101,"address":5242880,"length":0,"data":0,"ok":true})");
  EXPECT_TRUE(std::filesystem::exists(dir + "/panel.png"));
  std::filesystem::remove_all(dir);
}

}  // namespace
