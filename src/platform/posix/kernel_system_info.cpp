#include "platform/posix/kernel_system_info.h"

#include <sys/utsname.h>

// No Windows version numbers: a kernel's release (6.1, 5.1, ...) would pass
// for Windows 7 or XP. The kernel is named where the patch level goes.
bool KernelSystemInfo::osVersion(OsVersionInfo& info) {
  struct utsname u{};
  if (::uname(&u) != 0) return false;
  info = {};
  info.size = OsVersionInfo::kRecordSize;
  info.servicePack = std::string(u.sysname) + " " + u.release;
  return true;
}
