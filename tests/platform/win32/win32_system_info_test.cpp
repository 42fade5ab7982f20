#include <gtest/gtest.h>

#include "platform/win32/win32_system_info.h"

namespace {

// Without a compatibility manifest GetVersionEx says 6.2 on any later Windows;
// the kernel's own record tells the truth (Wine reports Windows 10 by default).
TEST(Win32SystemInfo, ReportsTheKernelsVersion) {
  Win32SystemInfo system;
  OsVersionInfo info;
  ASSERT_TRUE(system.osVersion(info));
  EXPECT_EQ(info.size, OsVersionInfo::kRecordSize);
  EXPECT_EQ(info.major, 10u);
  EXPECT_EQ(info.minor, 0u);
  EXPECT_GT(info.build, 10000u);
  EXPECT_EQ(info.platformId, 2u);  // VER_PLATFORM_WIN32_NT
}

}  // namespace
