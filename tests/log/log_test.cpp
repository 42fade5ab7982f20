/*
 * Tests the log. LogOpen opens Veldspan.log in the session directory once and writes a header
 * naming the system that DetectWindowsVersion found. LogError, LogInfo and LogWarning each append
 * one time-stamped line with their level. Before an open, or after a failed one, each of them
 * returns kErrParamFileIncomplete and writes nothing. A line written once the file has reached
 * kLogRotationLimit first ends the file with a notice, moves it to Veldspan.log.old and starts a
 * new file. The fixture fixes the local clock so every stamp is identical, and padTo grows the
 * open file through the session's own handle.
 */
#include <gmock/gmock.h>

#include <thread>

#include "common/session_state.h"
#include "log/log.h"
#include "support/session_fixture.h"

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

class LogTest : public SessionTest {
 protected:
  LogTest() { sim.clock.setLocalTime({2016, 3, 1, 8, 5, 9}); }
  std::string log() { return readFile(path("Veldspan.log")); }
  std::string backup() { return readFile(path("Veldspan.log.old")); }

  // Appends filler so the log is exactly `size` bytes long.
  void padTo(long size) {
    std::FILE* f = session().logFile;
    std::fseek(f, 0, SEEK_END);
    for (long n = std::ftell(f); n < size - 1; ++n) std::fputc('.', f);
    std::fputc('\n', f);
    std::fflush(f);
    ASSERT_EQ(std::ftell(f), size);
  }
};

TEST_F(LogTest, LinesCarryTimeStampLevelAndCallerText) {
  ASSERT_EQ(LogOpen(), kOk);
  const std::string before = log();
  EXPECT_EQ(LogError("%s:ret(0x%.04x):%s\n", "OV_A5_S", 0x2001u, "x"), kOk);
  EXPECT_EQ(LogInfo("%s:hello %d\n", "CVeldspanDlg::OnInitDialog", 7), kOk);
  EXPECT_EQ(LogWarning("%s: cannot get cursor info.\n", "OV_CaptureMainScreen"), kOk);
  EXPECT_EQ(log().substr(before.size()),
            "2016-03-01 08:05:09 Error: OV_A5_S:ret(0x2001):x\n"
            "2016-03-01 08:05:09 Info: CVeldspanDlg::OnInitDialog:hello 7\n"
            "2016-03-01 08:05:09 Warnning: OV_CaptureMainScreen: cannot get cursor info.\n");
}

TEST_F(LogTest, LinesBeforeOpeningAreLost) {
  EXPECT_EQ(LogError("x\n"), kErrParamFileIncomplete);
  EXPECT_EQ(LogInfo("x\n"), kErrParamFileIncomplete);
  EXPECT_EQ(LogWarning("x\n"), kErrParamFileIncomplete);
}

TEST_F(LogTest, OpenFailureIsReportedOnlyAsResult) {
  sim.files.setOpenFails(true);
  // A failed open shows no box, unlike a failed reopen during rotation.
  EXPECT_EQ(LogOpen(), kErrFileOpen);
  EXPECT_EQ(LogInfo("x\n"), kErrParamFileIncomplete);
  EXPECT_TRUE(sim.ui.boxes().empty());
}

TEST_F(LogTest, HeaderNamesTheSystem) {
  // The header prints major, minor, build and platform as 5.1.2600.2, and the service-pack numbers
  // and product type as 3.0 and 1.
  sim.system.setVersion({OsVersionInfo::kRecordSize, 5, 1, 2600, 2, "Service Pack 3", 3, 0, 0, 1});
  DetectWindowsVersion();
  ASSERT_EQ(LogOpen(), kOk);
  const std::string text = log();
  EXPECT_THAT(text, StartsWith("2016-03-01 08:05:09 Info: \n\n\n"));
  EXPECT_THAT(text, HasSubstr("Info: " + std::string(56, '*') + "\n"));
  EXPECT_THAT(text, HasSubstr("Info: OS : windows XP.\n"));
  EXPECT_THAT(text, HasSubstr("Info: Windows version: 5.1.2600.2\n"));
  EXPECT_THAT(text, HasSubstr("Info: Service pack: 3.0 ProductType: 1 , patch:Service Pack 3.\n"));
  EXPECT_THAT(text, EndsWith("Info: Kelvaro application start now ...\n"
                             "2016-03-01 08:05:09 Info: " + std::string(56, '*') + "\n"));
}

TEST_F(LogTest, WindowsVersionsMapToFlags) {
  struct Case {
    std::uint32_t major, minor;
    const char* name;
    int win2000, xp, vista, win7;
  };
  const Case cases[] = {
      {5, 0, "windows 2000", 1, 0, 0, 0},  {5, 1, "windows XP", 0, 1, 0, 0},
      {5, 2, "windows XP", 0, 1, 0, 0},    {6, 0, "windows Vista", 0, 0, 1, 0},
      {6, 1, "windows 7", 0, 0, 0, 1},     {6, 2, "unknown windows system", 0, 0, 0, 0},
      {10, 0, "unknown windows system", 0, 0, 0, 0},
  };
  // Each case closes and deletes the log, so LogOpen writes a fresh header for that version alone.
  // Versions 6.2 and 10.0 set no flag and are named unknown.
  for (const Case& c : cases) {
    SessionState& s = session();
    if (s.logFile) std::fclose(s.logFile);
    s.logFile = nullptr;
    std::remove(path("Veldspan.log").c_str());
    sim.system.setVersion({OsVersionInfo::kRecordSize, c.major, c.minor, 1, 2, "", 0, 0, 0, 1});
    DetectWindowsVersion();
    ASSERT_EQ(LogOpen(), kOk);
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    EXPECT_THAT(log(), HasSubstr(std::string("OS : ") + c.name + ".\n"));
    EXPECT_EQ(s.osVersionInfo.size, OsVersionInfo::kRecordSize);
    EXPECT_EQ(s.isWin2000, c.win2000);
    EXPECT_EQ(s.isWinXP, c.xp);
    EXPECT_EQ(s.isWinVista, c.vista);
    EXPECT_EQ(s.isWin7, c.win7);
    EXPECT_EQ(s.isKnownWindows, c.win2000 | c.xp | c.vista | c.win7);
  }
}

// A second LogOpen keeps the first file handle and only logs an error line.
TEST_F(LogTest, SecondOpenOnlyComplains) {
  ASSERT_EQ(LogOpen(), kOk);
  std::FILE* first = session().logFile;
  const std::string before = log();
  EXPECT_EQ(LogOpen(), kOk);
  EXPECT_EQ(session().logFile, first);
  EXPECT_EQ(log().substr(before.size()), "2016-03-01 08:05:09 Error: reinitial log, abort.\n");
}

TEST_F(LogTest, RotatesWhenTheLimitIsReached) {
  ASSERT_EQ(LogOpen(), kOk);
  // One byte below the limit, a line is still appended without rotation, so only a size of at
  // least the limit rotates.
  padTo(kLogRotationLimit - 1);
  LogInfo("below\n");
  EXPECT_FALSE(sim.files.exists(path("Veldspan.log.old")));

  // Starts over with an empty file so the second half pads from zero.
  std::remove(path("Veldspan.log").c_str());
  std::fclose(session().logFile);
  session().logFile = nullptr;
  ASSERT_EQ(LogOpen(), kOk);
  padTo(kLogRotationLimit);
  LogInfo("%s:after\n", "T");
  const std::string notice = "2016-03-01 08:05:09 Info: backup log file due to size >= 5242880";
  // The backup holds the kLogRotationLimit padded bytes plus the notice, which has no newline at
  // its end. The new file holds only the line that caused the rotation.
  EXPECT_EQ(backup().size(), std::size_t(kLogRotationLimit) + notice.size());
  EXPECT_THAT(backup(), EndsWith("\n" + notice));
  EXPECT_EQ(log(), "2016-03-01 08:05:09 Info: T:after\n");
}

TEST_F(LogTest, FirstLineAfterOpeningABigLogIsNotRotated) {
  {
    std::FILE* f = std::fopen(path("Veldspan.log").c_str(), "w");
    std::string block(kLogRotationLimit + 100, 'x');
    std::fwrite(block.data(), 1, block.size(), f);
    std::fclose(f);
  }
  // The header's first line goes into the big file; the second rotates.
  ASSERT_EQ(LogOpen(), kOk);
  // Past the 100 extra bytes, the backup holds only the header's first line and the notice. So
  // that first line went into the big file, and the second line rotated it.
  EXPECT_EQ(backup().substr(kLogRotationLimit + 100),
            "2016-03-01 08:05:09 Info: \n\n\n"
            "2016-03-01 08:05:09 Info: backup log file due to size >= 5242880");
  EXPECT_THAT(log(), StartsWith("2016-03-01 08:05:09 Info: " + std::string(56, '*') + "\n"));
}

TEST_F(LogTest, RotationReplacesAnEarlierBackup) {
  {
    std::FILE* f = std::fopen(path("Veldspan.log.old").c_str(), "w");
    std::fputs("stale backup\n", f);
    std::fclose(f);
  }
  // The stale backup is replaced. "two" does not rotate again because the new file is small.
  ASSERT_EQ(LogOpen(), kOk);
  padTo(kLogRotationLimit);
  LogInfo("one\n");
  LogInfo("two\n");
  EXPECT_THAT(backup(), EndsWith("backup log file due to size >= 5242880"));
  EXPECT_EQ(log(), "2016-03-01 08:05:09 Info: one\n2016-03-01 08:05:09 Info: two\n");
}

TEST_F(LogTest, FailedReopenShowsBoxAndClosesLog) {
  ASSERT_EQ(LogOpen(), kOk);
  padTo(kLogRotationLimit);
  sim.files.setOpenFails(true);
  // The reopen fails, the line is lost and the log is closed. The next line therefore returns the
  // same error without showing a second box.
  EXPECT_EQ(LogInfo("lost\n"), kErrParamFileIncomplete);
  EXPECT_EQ(LogError("lost too\n"), kErrParamFileIncomplete);
  const auto boxes = sim.ui.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, 0u);
  EXPECT_EQ(boxes[0].text, "不能重新打开日志文件!");
  EXPECT_EQ(boxes[0].caption, "错误");
  EXPECT_EQ(boxes[0].kind, MessageBoxKind::Ok);
}

TEST_F(LogTest, ConcurrentWritersNeverSplitLines) {
  ASSERT_EQ(LogOpen(), kOk);
  // Each writer line is about 52 to 55 bytes, so rotation comes after roughly 370 of the 8000
  // lines.
  padTo(kLogRotationLimit - 20000);  // rotation happens while they write
  constexpr int kThreads = 4;
  constexpr int kLines = 2000;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) LogInfo("%s:writer %d line %d %s\n", "T", t, i, "payload");
    });
  }
  for (auto& w : writers) w.join();

  // The backup ends with the notice and no newline, so a newline is added before the new file to
  // keep the two lines apart.
  const std::string all = backup() + "\n" + log();
  const std::string stamp = "2016-03-01 08:05:09 Info: T:writer ";
  int lines = 0;
  std::istringstream in(all);
  for (std::string line; std::getline(in, line);) {
    // Header and notice lines are skipped. Each writer line must parse as writer, index and
    // payload and rebuild to exactly itself, which fails if two lines were interleaved.
    if (line.find("writer") == std::string::npos) continue;
    int writer = -1, index = -1;
    char tail[16] = {};
    ASSERT_EQ(line.rfind(stamp, 0), 0u) << line;
    ASSERT_EQ(std::sscanf(line.c_str() + stamp.size(), "%d line %d %15s", &writer, &index, tail), 3)
        << line;
    ASSERT_EQ(std::string(tail), "payload") << line;
    ASSERT_EQ(line, stamp + std::to_string(writer) + " line " + std::to_string(index) + " payload");
    ++lines;
  }
  // All 4 × 2000 lines survive the rotation.
  EXPECT_EQ(lines, kThreads * kLines);
  EXPECT_TRUE(sim.files.exists(path("Veldspan.log.old")));
}

}  // namespace
