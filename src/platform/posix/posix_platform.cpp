#include "platform/posix/posix_platform.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <thread>

#include "platform/posix/png_decoder.h"
#include "platform/posix/posix_files.h"

namespace {

class RealClock : public Clock {
 public:
  void sleepMs(std::uint32_t ms) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  std::uint64_t monotonicMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  LocalTime localTime() override {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  }
};

class RealFiles : public FileSystem {
 public:
  std::string modulePath() override {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
  }
  char pathSeparator() const override { return '/'; }
  std::FILE* open(const std::string& path, const char* mode) override {
    return posixfiles::open(path, mode);
  }
  bool rename(const std::string& from, const std::string& to) override {
    return posixfiles::renameNoReplace(from, to);
  }
  bool remove(const std::string& path) override { return posixfiles::remove(path); }
  bool exists(const std::string& path) override { return posixfiles::exists(path); }
};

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

class ConsoleUi : public UserInterface {
 public:
  MessageBoxAnswer messageBox(WindowHandle, const std::string& text, const std::string& caption,
                              MessageBoxKind) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return MessageBoxAnswer::Ok;
  }
  TimedMessageBox* bindTimedMessageBox(const std::string&, const std::string&) override {
    return nullptr;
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
