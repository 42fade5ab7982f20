/*
 * Answers the two machine questions from the kernel: admin means an effective user id of 0, and
 * the architecture comes from uname, with only x86_64 and ia64 recognised.
 */
#include "platform/x11/no_driver_setup_services.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>

namespace {
// Windows' number for a processor it does not know.
constexpr std::uint16_t kArchitectureUnknown = 0xFFFF;
}  // namespace

bool NoDriverSetupServices::isUserAnAdmin() { return ::geteuid() == 0; }

std::uint16_t NoDriverSetupServices::nativeProcessorArchitecture() {
  struct utsname u{};
  if (::uname(&u) != 0) return kArchitectureUnknown;
  if (std::strcmp(u.machine, "x86_64") == 0) return kArchitectureAmd64;
  if (std::strcmp(u.machine, "ia64") == 0) return kArchitectureIa64;
  return kArchitectureUnknown;
}
