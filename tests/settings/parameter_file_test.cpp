// The parameter file: the exact bytes written, and the tolerant reading of
// whatever a file holds.

#include "settings/parameter_file.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "support/sim_session.h"

namespace {

// The fifteen settings in file order, as read back: remember flag, saved
// screen and panel modes, triggers, interval, six thresholds, preset, fit,
// chosen width and height.
using Fields = std::array<int, 15>;

// Gathers the fields in file order. It reads the saved capture and panel modes because restoring
// fills those copies, while saving writes the live cap_mode and disp_mode.
Fields current() {
  SessionState& s = session();
  auto& t = s.grayThresholds;
  return {s.saveAllFlag,
          s.cap_mode_saved,
          s.disp_mode_saved,
          s.clearType,
          s.interval_time,
          t[0],
          t[1],
          t[2],
          t[3],
          t[4],
          t[5],
          s.A5settingParam,
          s.mainScreenForceMode,
          s.m_ScreenWidthT,
          s.m_ScreenHeightT};
}

// The values in effect when nothing is restored.
constexpr Fields kDefaults = {0, 0, 0, 0, 15, 221, 182, 143, 114, 0, 170, 0, 0, 0, 0};

// Interval 15 and the default thresholds make the fresh session equal kDefaults.
class ParameterFile : public ::testing::Test {
 protected:
  ParameterFile() {
    SessionState& st = session();
    st.interval_time = 15;
    for (std::size_t i = 0; i < kDefaultGrayThresholds.size(); ++i)
      st.grayThresholds[i] = kDefaultGrayThresholds[i];
  }
  SimSession s;
};

// Pads a record with zero bytes up to kParamFileSize, the fixed size of every saved file.
std::string zeroPadded(const std::string& record) {
  return record + std::string(kParamFileSize - record.size(), '\0');
}

TEST_F(ParameterFile, SavesTheRecordThenZerosToByte512) {
  SessionState& st = session();
  st.saveAllFlag = 1;
  st.cap_mode = 1;
  st.disp_mode = 3;
  // The time and hotkey bits together are written as 3 in the fourth field.
  st.clearType = clearBlurByTime | clearBlurByHotKey;
  st.A5settingParam = 2;
  ASSERT_EQ(OV_saveParameters(), kOk);
  EXPECT_EQ(s.readFile(kParamFileName), zeroPadded("1,1,3,3,15,221,182,143,114,0,170,2,0,0,0"));

  st.m_ScreenWidthT = -5;  // written as the signed value it holds
  st.grayThresholds[4] = 255;
  ASSERT_EQ(OV_saveParameters(), kOk);
  EXPECT_EQ(s.readFile(kParamFileName), zeroPadded("1,1,3,3,15,221,182,143,114,255,170,2,0,-5,0"));
}

TEST_F(ParameterFile, SaveOverALongerFileRewritesOnlyTheFirst512Bytes) {
  // A 600-byte file: saving rewrites the first 512 bytes and keeps the last 88 x's, because the
  // file is not truncated.
  s.writeFile(kParamFileName, std::string(600, 'x'));
  ASSERT_EQ(OV_saveParameters(), kOk);
  EXPECT_EQ(s.readFile(kParamFileName),
            zeroPadded("0,0,0,0,15,221,182,143,114,0,170,0,0,0,0") + std::string(88, 'x'));
}

TEST_F(ParameterFile, UnopenableOrUnwritableFileGives4099AndKeepsTheSettings) {
  // A link into a missing directory cannot be opened, so both save and restore report kErrFileOpen
  // and leave the settings as they were.
  std::filesystem::create_symlink("/nonexistent-dir/saveParamFile", s.path(kParamFileName));
  EXPECT_EQ(OV_saveParameters(), kErrFileOpen);
  EXPECT_EQ(OV_restoreParameters(), kErrFileOpen);
  EXPECT_EQ(current(), kDefaults);

  // A write that fails (a full disk) is not reported as saved.
  std::filesystem::remove(s.path(kParamFileName));
  std::filesystem::create_symlink("/dev/full", s.path(kParamFileName));
  EXPECT_EQ(OV_saveParameters(), kErrFileOpen);
}

TEST_F(ParameterFile, FirstStartCreatesAnEmptyFileAndKeepsTheDefaults) {
  // With no file, restore creates an empty one and reports it incomplete.
  EXPECT_EQ(OV_restoreParameters(), kErrParamFileIncomplete);
  EXPECT_TRUE(std::filesystem::exists(s.path(kParamFileName)));
  EXPECT_EQ(s.readFile(kParamFileName), "");
  EXPECT_EQ(current(), kDefaults);
}

TEST_F(ParameterFile, SaveThenRestoreGivesTheSameSettings) {
  SessionState& st = session();
  st.saveAllFlag = 1;
  st.cap_mode = 2;
  st.disp_mode = 4;
  st.clearType = 7;
  st.interval_time = 600;
  st.grayThresholds[5] = 99;
  st.A5settingParam = 4;
  st.mainScreenForceMode = 2;
  st.m_ScreenWidthT = 1280;
  st.m_ScreenHeightT = 1024;
  ASSERT_EQ(OV_saveParameters(), kOk);
  ASSERT_EQ(OV_restoreParameters(), kOk);
  // The saved copies get 2 and 4 from the live modes, and the changed index 5 (99) comes back with
  // the others.
  EXPECT_EQ(current(), (Fields{1, 2, 4, 7, 600, 221, 182, 143, 114, 0, 99, 4, 2, 1280, 1024}));
  EXPECT_TRUE(
      s.logged(" Info: OV_restoreParameters:cap_mode_saved(2),disp_mode_saved(4),clearType(7),"
               "interval_time(600),saveAllFlag(1),A5settingParam(4),mainScreenForceMode(2),"
               "m_ScreenWidthT(1280),m_ScreenHeightT(1024)\n"));
}

struct ReadCase {
  const char* name;
  std::string bytes;
  ResultCode result;
  Fields fields;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// Worked numbers: a threshold of 300 keeps 300 − 256 = 44, −1 becomes 255, 256 becomes 0, and −300
// becomes 212. Interval 5 is kept although it is below 15. Saturated thresholds give 255 and 0. In
// the whitespace case, "9x" yields 9. "abc", "x3" and "- 4" each yield 0. A first token that is no
// number gives a flag of 0, so defaults remain. Six hundred 1s saturate to 2147483647 from the
// first 512 bytes, and then no further field exists.
const ReadCase kReadCases[] = {
    {"EmptyFile", "", kErrParamFileIncomplete, kDefaults},
    {"CompleteRecord",
     "1,1,3,3,15,221,182,143,114,0,170,2,0,0,0",
     kOk,
     {1, 1, 3, 3, 15, 221, 182, 143, 114, 0, 170, 2, 0, 0, 0}},
    // The remember flag 0 stops the reading, however complete the rest.
    {"RememberFlagZero", "0,2,4,7,30,1,2,3,4,5,6,3,2,1024,768", kErrParamFileIncomplete, kDefaults},
    {"NineFields",
     "1,2,4,7,30,1,2,3,4",
     kErrParamFileIncomplete,
     {1, 2, 4, 7, 30, 1, 2, 3, 4, 0, 170, 0, 0, 0, 0}},
    // Thresholds keep the low 8 bits; no range is enforced on reading.
    {"ThresholdLow8BitsIntervalUnchecked",
     "1,1,1,0,5,300,-1,256,-300,0,0,9,7,0,0",
     kOk,
     {1, 1, 1, 0, 5, 44, 255, 0, 212, 0, 0, 9, 7, 0, 0}},
    // The conversion saturates at the 32-bit range, as the platform's does.
    {"HugeNumbersSaturate",
     "1,99999999999,-99999999999,0,0,99999999999,-99999999999,0,0,0,0,0,0,0,0",
     kOk,
     {1, 2147483647, -2147483647 - 1, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"CarriageReturnsSpacesAndSigns",
     "1\r\n 2\r\n+3\r\n\v4,15,1,2,3,4,5,6,7,8,9x,10 ",
     kOk,
     {1, 2, 3, 4, 15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"RunsOfDelimitersAndLeadingOnes",
     ",,\t\n1,,,2\t\t3\n\n4,5,6,7,8,9,10,11,12,13,14,15",
     kOk,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    {"NonNumericTokensAreZero",
     "1,abc,x3,- 4,5,6,7,8,9,10,11,12,13,14,15",
     kOk,
     {1, 0, 0, 0, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    {"TextEndsAtTheFirstZeroByte",
     std::string("1,2,3\0,4,5,6,7,8,9,10,11,12,13,14,15", 36),
     kErrParamFileIncomplete,
     {1, 2, 3, 0, 15, 221, 182, 143, 114, 0, 170, 0, 0, 0, 0}},
    {"BinaryJunk",
     "\xff\xfe\x01"
     "1,\x80\x81,2",
     kErrParamFileIncomplete, kDefaults},
    {"JunkAfterAValidFlag",
     "1,\x80\x81\x02,\x7f",
     kErrParamFileIncomplete,
     {1, 0, 0, 0, 15, 221, 182, 143, 114, 0, 170, 0, 0, 0, 0}},
    {"SixHundredBytesWithoutDelimiters",
     repeat('1', 600),
     kErrParamFileIncomplete,
     {2147483647, 0, 0, 0, 15, 221, 182, 143, 114, 0, 170, 0, 0, 0, 0}},
    // Token 3 would start at byte 512.
    {"OnlyTheFirst512BytesAreRead",
     repeat('1', 1).append(repeat(',', 509)).append("2,3,4,5,6,7,8,9,10,11,12,13,14,15"),
     kErrParamFileIncomplete,
     {1, 2, 0, 0, 15, 221, 182, 143, 114, 0, 170, 0, 0, 0, 0}},
};

// Writes each case's bytes as the file, restores them, and compares both the result code and all
// fifteen fields.
class ParameterRead : public ParameterFile, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ParameterRead, ReadsAsFarAsTheFileHasFields) {
  const ReadCase& c = GetParam();
  s.writeFile(kParamFileName, c.bytes);
  EXPECT_EQ(OV_restoreParameters(), c.result);
  EXPECT_EQ(current(), c.fields);
}

INSTANTIATE_TEST_SUITE_P(Files, ParameterRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
