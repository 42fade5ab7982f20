/*
 * Installs the udev rule that tags the panel's USB device for uaccess. InstallUdevRule() requires
 * root and an existing rules folder, then creates the file exclusively. An existing identical file
 * counts as success; any other file is left untouched. After a fresh write it calls the reload
 * function. reloadUdevRulesWith() runs "udevadm control --reload-rules" from the first executable
 * candidate, with a fixed environment, and waits for it.
 */
#include "platform/x11/udev_rule_installer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "device/panel_protocol.h"

namespace {

// "/etc/udev/rules.d/70-kelvaro.rules" gives "/etc/udev/rules.d"; a path without '/' makes rfind
// return npos and comes back whole.
std::string parentOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates `path` with `text`, never over an existing file; errno on failure,
// with nothing left behind.
bool createWith(const std::string& path, const std::string& text) {
  // O_EXCL fails with EEXIST on anything already there, a symbolic link included, so no existing
  // file is written through or replaced.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // fchmod() sets 0644 whatever the umask narrowed at creation.
  bool written = ::fchmod(fd, 0644) == 0 &&
                 ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  written = ::fsync(fd) == 0 && written;
  // errno is kept before close() and unlink(), which could overwrite it, so the caller sees why
  // the write failed.
  const int error = errno;
  written = ::close(fd) == 0 && written;
  if (!written) {
    ::unlink(path.c_str());
    errno = error;
  }
  return written;
}

UdevRuleOutcome failure(const std::string& text) { return {false, "kelvaro: " + text}; }

}  // namespace

std::string udevRuleText() {
  char line[160];
  // %04x pads each id to four lowercase hex digits, as in "1a2b" for 0x1a2b.
  std::snprintf(line, sizeof line,
                "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"%04x\", ATTR{idProduct}==\"%04x\", "
                "TAG+=\"uaccess\"\n",
                panel::kVendorId, panel::kProductId);
  return std::string("# Written by kelvaro --install-udev-rule: the user at the seat may open the "
                     "Kelvaro panel.\n") +
         line;
}

UdevRuleOutcome InstallUdevRule(const std::string& root, bool asRoot,
                                const std::function<UdevReload()>& reload) {
  if (!asRoot) {
    return failure("--install-udev-rule must run as root, e.g. sudo kelvaro --install-udev-rule");
  }
  // A root of "" gives the system path; "/tmp/x" gives "/tmp/x/etc/udev/rules.d/70-kelvaro.rules".
  const std::string path = root + kUdevRulePath;
  const std::string text = udevRuleText();
  struct stat st{};
  if (::stat(parentOf(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return failure("no folder " + parentOf(path) + ": is udev installed?");
  }
  if (!createWith(path, text)) {
    // createWith() keeps errno, so EEXIST singles out a file already in place.
    if (errno != EEXIST) return failure("cannot write " + path + ": " + std::strerror(errno));
    // The comparison is byte for byte: the same rule with other spacing counts as a different file
    // and is left alone.
    if (readAll(path) != text) {
      return failure(path + " exists and is not the rule kelvaro writes; it is left as it is"
                            " (remove it by hand to let kelvaro write its own)");
    }
    return {true, "kelvaro: " + path + " is already in place"};
  }
  // Reload runs only after a new file was written; Failed leaves the switch for the failure
  // message below.
  switch (reload()) {
    case UdevReload::Reloaded:
      return {true, "kelvaro: wrote " + path +
                        " and reloaded the udev rules; plug the panel in again to use it"};
    case UdevReload::NoUdevadm:
      return {true, "kelvaro: wrote " + path +
                        "; no udevadm to reload the rules, they take effect when udev next"
                        " starts"};
    case UdevReload::Failed:
      break;
  }
  return failure("wrote " + path +
                 " but udevadm control --reload-rules failed; run it by hand, then plug the"
                 " panel in again");
}

UdevReload reloadUdevRules() { return reloadUdevRulesWith(kUdevadmPaths); }

UdevReload reloadUdevRulesWith(std::span<const char* const> candidates) {
  const auto found = std::find_if(candidates.begin(), candidates.end(),
                                  [](const char* path) { return ::access(path, X_OK) == 0; });
  if (found == candidates.end()) return UdevReload::NoUdevadm;
  // Copied into a string because argv needs non-const char pointers.
  std::string program = *found;
  char control[] = "control";
  char reloadRules[] = "--reload-rules";
  char* argv[] = {program.data(), control, reloadRules, nullptr};
  // The child gets only this PATH and none of the caller's variables.
  char path[] = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
  char* environment[] = {path, nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environment) != 0) {
    return UdevReload::Failed;
  }
  int status = 0;
  // waitpid() interrupted by a signal is retried; any other error gives Failed.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return UdevReload::Failed;
  }
  // A child killed by a signal or exiting non-zero counts as Failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? UdevReload::Reloaded : UdevReload::Failed;
}
