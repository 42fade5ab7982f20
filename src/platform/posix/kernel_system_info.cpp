#include "platform/posix/kernel_system_info.h"

#include <sys/utsname.h>

#include <cstdio>

bool KernelSystemInfo::osVersion(OsVersionInfo& info) {
  struct utsname u{};
  if (::uname(&u) != 0) return false;
  unsigned major = 0, minor = 0, build = 0;
  std::sscanf(u.release, "%u.%u.%u", &major, &minor, &build);
  info = {};
  info.size = OsVersionInfo::kRecordSize;
  info.major = major;
  info.minor = minor;
  info.build = build;
  info.servicePack = u.sysname;
  return true;
}
