#include "platform/posix/posix_platform.h"

#include <sys/utsname.h>

#include <cstdio>

#include "platform/posix/console_ui.h"
#include "platform/posix/png_decoder.h"
#include "platform/posix/real_clock.h"
#include "platform/posix/real_files.h"

namespace {

// Not Windows: reports the kernel's release as the version numbers.
class RealSystem : public SystemInfo {
 public:
  bool osVersion(OsVersionInfo& info) override {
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
};

}  // namespace

PosixPlatform::PosixPlatform()
    : clock_(std::make_unique<RealClock>()),
      files_(std::make_unique<RealFiles>()),
      system_(std::make_unique<RealSystem>()),
      ui_(std::make_unique<ConsoleUi>()),
      images_(std::make_unique<PngDecoder>()),
      ports_{clock_.get(), files_.get(), system_.get(), ui_.get(), images_.get()} {
  installPlatform(&ports_);
}

PosixPlatform::~PosixPlatform() { installPlatform(nullptr); }
