// Off Windows the version record must not pass for a Windows release: the
// log names the system by it and the installer checks it.
#include "platform/posix/kernel_system_info.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <string>


namespace {

TEST(KernelSystemInfo, NamesTheKernelAndNoWindowsRelease) {
  struct utsname u{};
  ASSERT_EQ(::uname(&u), 0);
  KernelSystemInfo system;
  OsVersionInfo info;
  info.major = 6;
  ASSERT_TRUE(system.osVersion(info));
  EXPECT_EQ(info.size, OsVersionInfo::kRecordSize);
  EXPECT_EQ(info.major, 0u);
  EXPECT_EQ(info.minor, 0u);
  EXPECT_EQ(info.servicePack, std::string(u.sysname) + " " + u.release);
}

}  // namespace
