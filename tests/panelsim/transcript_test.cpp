// The transcript stays small over hours of the same traffic, and what it
// folds comes back whole.

#include <gmock/gmock.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "panelsim/panelsim_fixture.h"
#include "panelview/frame_view.h"
#include "panelview/png_gray.h"
#include "transcript.h"

namespace {

using ::testing::ElementsAreArray;

panelsim::Command command(int opcode, int code, std::uint32_t address, std::uint32_t length, bool ok) {
  panelsim::Command c;
  c.opcode = opcode;
  c.code = code;
  c.address = address;
  c.length = length;
  c.ok = ok;
  return c;
}

// Commands by letter; Q and U are an idle program's status query and stop command.
panelsim::Command commandNamed(char name) {
  static const std::map<char, panelsim::Command> kCommands = {
      {'Q', command(0xEA, 0, 0, 10, true)},
      {'U', command(0xE8, 132, panel::normalAddr, 0, true)},
      {'A', command(0xE8, 101, panel::normalAddr, 0, true)},
      {'B', command(0xE8, 101, panel::normalAddr, 0, false)},
      {'C', command(0xE8, 12, panel::normalAddr, 0, true)},
  };
  return kCommands.at(name);
}

// A command line by its letter, a repeat line as "+N/L".
std::string describe(const panelsim::TranscriptLine& line) {
  if (line.repeat == 0) {
    for (char name : std::string("QUABC")) {
      if (commandNamed(name) == line.command) return std::string(1, name);
    }
    return "?";
  }
  char text[48];
  std::snprintf(text, sizeof text, "+%llu/%d", static_cast<unsigned long long>(line.repeat), line.lines);
  return text;
}

std::vector<std::string> describe(const panelsim::Transcript& t) {
  std::vector<std::string> out;
  for (const auto& line : t.lines()) out.push_back(describe(line));
  return out;
}

TEST(TranscriptTest, RepeatsOfOneOrTwoLinesAreCounted) {
  struct Case {
    const char* name;
    std::string commands;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"one command over and over", "AAAA", {"A", "+3/1"}},
      {"an idle program's pair", "QUQUQU", {"Q", "U", "+4/2"}},
      {"half a pair more", "QUQUQ", {"Q", "U", "+3/2"}},
      {"less than one round is written out", "QUQC", {"Q", "U", "Q", "C"}},
      {"one repeat after another", "AAABBQ", {"A", "+2/1", "B", "+1/1", "Q"}},
      {"a repeat does not reach over a repeat line", "AABA", {"A", "+1/1", "B", "A"}},
      {"cycles of three are written out", "QACQAC", {"Q", "A", "C", "Q", "A", "C"}},
      {"commands that differ in one field", "ABAB", {"A", "B", "+2/2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panelsim::Transcript t;
    std::vector<panelsim::Command> sent;
    for (char name : c.commands) {
      sent.push_back(commandNamed(name));
      t.add(sent.back());
    }
    t.close();
    EXPECT_THAT(describe(t), ElementsAreArray(c.lines));
    EXPECT_EQ(t.commands(), sent);
    EXPECT_EQ(t.commandCount(), sent.size());
  }
}

// Only the repeat still counting may change; it is final once another
// command or the close ends it.
TEST(TranscriptTest, ARepeatIsFinalOnceItEnds) {
  panelsim::Transcript t;
  for (char name : std::string("QUQU")) t.add(commandNamed(name));
  EXPECT_EQ(t.finalLines(), 2u);
  for (int i = 0; i < 100000; ++i) t.add(commandNamed(i % 2 ? 'U' : 'Q'));
  EXPECT_THAT(describe(t), ElementsAreArray({"Q", "U", "+100002/2"}));
  EXPECT_EQ(t.finalLines(), 2u);
  t.add(commandNamed('A'));
  EXPECT_EQ(t.finalLines(), 4u);
  t.add(commandNamed('A'));
  t.close();
  EXPECT_EQ(t.finalLines(), 5u);
}

// The byte count the process has written so far, whatever it wrote to.
long bytesWrittenByProcess() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value) {
    if (key == "wchar:") return value;
  }
  ADD_FAILURE() << "no wchar in /proc/self/io";
  return 0;
}

// The lines of transcript.jsonl with its repeats written out.
std::vector<std::string> readExpanded(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> commands;
  for (std::string line; std::getline(in, line);) {
    unsigned long long repeat = 0;
    int lines = 0;
    if (std::sscanf(line.c_str(), "{\"repeat\":%llu,\"lines\":%d}", &repeat, &lines) != 2) {
      commands.push_back(line);
      continue;
    }
    for (unsigned long long i = 0; i < repeat; ++i) commands.push_back(commands[commands.size() - lines]);
  }
  return commands;
}

class TranscriptFileTest : public PanelsimTest {
 protected:
  TranscriptFileTest() {
    std::string name = (std::filesystem::temp_directory_path() / "panelsim-transcript-XXXXXX").string();
    if (mkdtemp(name.data())) dir = name;
    EXPECT_FALSE(dir.empty());
    panelsim::setOutputDirectory(dir.string());
  }
  ~TranscriptFileTest() override { std::filesystem::remove_all(dir); }

  std::string fileText(const char* name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // panel.png as it would be written for what the panel shows now.
  std::string pictureOfTheShownFrame() const {
    const auto file = dir / "expected.png";
    panelview::writeGrayPng(file.string(), panelsim::shownImage(0), panelview::kWidth, panelview::kHeight);
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::filesystem::path dir;  // of this test alone: tests run side by side
};

// Four hours of an idle program, a status query and a stop command every
// 100 ms: the pauses between the passes change nothing that is written.
TEST_F(TranscriptFileTest, FourIdleHoursWriteLessThanAMegabyte) {
  constexpr int kPasses = 4 * 3600 * 10;
  showFrame1bpp(Bytes(240000, 0x0F));
  const long before = bytesWrittenByProcess();
  for (int i = 0; i < kPasses; ++i) {
    query();
    runUpdate(132);
  }
  // Only the repeat still counting is held back.
  EXPECT_EQ(readExpanded((dir / "transcript.jsonl").string()).size(), 5u + 2);
  usb_close(handle);
  handle = nullptr;
  const long written = bytesWrittenByProcess() - before;
  EXPECT_LT(written, 1000000);
  std::printf("four idle hours: %ld bytes written\n", written);

  const auto commands = readExpanded((dir / "transcript.jsonl").string());
  ASSERT_EQ(commands.size(), 5u + 2 * kPasses);
  const std::string frameLine = R"({"opcode":232,"code":101,"address":5242880,"length":0,"data":0,"ok":true})";
  const std::string queryLine = R"({"opcode":234,"code":0,"address":0,"length":10,"data":0,"ok":true})";
  const std::string stopLine = R"({"opcode":232,"code":132,"address":5242880,"length":0,"data":0,"ok":true})";
  EXPECT_EQ(commands[4], frameLine);
  EXPECT_EQ(commands[commands.size() - 2], queryLine);
  EXPECT_EQ(commands.back(), stopLine);
  EXPECT_EQ(panelsim::transcript(0).size(), commands.size());
}

// Frames in quick succession are not each encoded: the picture follows at
// most four times a second, at the next transfer, and at the close.
TEST_F(TranscriptFileTest, PictureFollowsAtMostFourTimesASecond) {
  showFrame1bpp(Bytes(240000, 0x00));
  const std::string first = pictureOfTheShownFrame();
  EXPECT_EQ(fileText("panel.png"), first);

  showFrame1bpp(Bytes(240000, 0xFF));
  EXPECT_EQ(fileText("panel.png"), first) << "11 ms after the first";
  runUpdate(12);
  query();  // waits 450 ms for the refresh
  const std::string second = pictureOfTheShownFrame();
  EXPECT_NE(second, first);
  EXPECT_EQ(fileText("panel.png"), second);

  showFrame1bpp(Bytes(240000, 0xF0));
  EXPECT_EQ(fileText("panel.png"), second);
  usb_close(handle);
  handle = nullptr;
  EXPECT_EQ(fileText("panel.png"), pictureOfTheShownFrame());
}

}  // namespace
