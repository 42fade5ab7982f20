/*
 * Checks ParseVidPid on device path strings. The hex vendor and product ids are read around the
 * '#' and '&' separators, and a name without both separators or without hex digits is refused.
 */
#include <gtest/gtest.h>

#include "app/vid_pid.h"

namespace {

struct Case {
  const char* name;
  const char* deviceName;
  bool parsed;
  int vid;
  int pid;
};

// Hex digits are read in either case, and in the composite case the product id ends at the '&'
// before the interface part.
const Case kCases[] = {
    {"panel", "\\\\?\\USB#VID_0312&PID_000A#5&2f1c&0&2#{a5dcbf10-6530-11d2-901f-00c04fb951ed}", true,
     0x0312, 0x000A},
    {"lower-case hex", "\\\\?\\usb#vid_abcd&pid_00ff#x#{}", true, 0xABCD, 0x00FF},
    {"interface of a composite device: the pid stops at its first non-digit",
     "\\\\?\\USB#VID_0312&PID_000A&MI_00#6&1#{}", true, 0x0312, 0x000A},
    {"no separators", "USB Mass Storage", false, 0, 0},
    {"no ampersand after the hash", "\\\\?\\USB#VID_0312#x", false, 0, 0},
    {"no hash after the ampersand", "\\\\?\\USB#VID_0312&PID_000A", false, 0, 0},
    {"too short to hold a vendor id", "#VID&", false, 0, 0},
    {"no digits", "\\\\?\\USB#VID_zz&PID_000A#x", false, 0, 0},
};

class ParseVidPidTest : public ::testing::TestWithParam<Case> {};

TEST_P(ParseVidPidTest, ReadsTheIdsBetweenTheSeparators) {
  const Case& c = GetParam();
  // Both ids start at -1, so a failed parse can be seen to leave them unchanged.
  VidPid ids{-1, -1};
  ASSERT_EQ(ParseVidPid(c.deviceName, ids), c.parsed);
  if (c.parsed) {
    EXPECT_EQ(ids.vid, c.vid);
    EXPECT_EQ(ids.pid, c.pid);
  } else {
    EXPECT_EQ(ids.vid, -1) << "left alone";
  }
}

INSTANTIATE_TEST_SUITE_P(Names, ParseVidPidTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
