#include "platform/x11/user_state_files.h"

#include <unistd.h>

#include <cstring>
#include <utility>

#include "platform/posix/posix_files.h"
#include "platform/posix/real_files.h"
#include "platform/x11/own_files.h"
#include "platform/x11/xdg_directories.h"

namespace {

constexpr const char* kStateSubdirectory = "/kelvaro";

std::string parentOf(const std::string& path) {
  const std::size_t cut = path.rfind('/');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

bool writes(const char* mode) { return std::strpbrk(mode, "wa+") != nullptr; }

}  // namespace

UserStateFiles::UserStateFiles(std::string modulePath, std::string stateDirectory,
                               bool programDirWritable)
    : modulePath_(std::move(modulePath)),
      programDir_(parentOf(modulePath_)),
      stateDir_(std::move(stateDirectory)),
      redirect_(!programDirWritable && !stateDir_.empty()) {}

std::string UserStateFiles::stateFile(const std::string& path) const {
  if (!redirect_ || parentOf(path) != programDir_) return std::string();
  return stateDir_ + path.substr(programDir_.size());
}

std::string UserStateFiles::forReading(const std::string& path) const {
  const std::string mine = stateFile(path);
  return !mine.empty() && posixfiles::exists(mine) ? mine : path;
}

std::string UserStateFiles::forWriting(const std::string& path) const {
  const std::string mine = stateFile(path);
  if (mine.empty()) return path;
  return makeDirectories(stateDir_) == 0 ? mine : std::string();
}

std::FILE* UserStateFiles::open(const std::string& path, const char* mode) {
  const std::string target = writes(mode) ? forWriting(path) : forReading(path);
  if (target.empty()) return nullptr;
  return posixfiles::open(target, mode);
}

bool UserStateFiles::rename(const std::string& from, const std::string& to) {
  const std::string target = forWriting(to);
  return !target.empty() && posixfiles::renameNoReplace(forReading(from), target);
}

// Never a file beside the program when the state directory stands in for it:
// the program did not make that one.
bool UserStateFiles::remove(const std::string& path) {
  const std::string mine = stateFile(path);
  return posixfiles::remove(mine.empty() ? path : mine);
}

bool UserStateFiles::exists(const std::string& path) { return posixfiles::exists(forReading(path)); }

UserStateFiles programStateFiles() {
  std::string module = RealFiles().modulePath();
  const std::string directory = parentOf(module);
  return UserStateFiles(std::move(module), userStateDirectory(), directoryWritable(directory));
}

std::string userStateDirectory() {
  const std::string base = xdgBaseDirectory("XDG_STATE_HOME", ".local/state");
  return base.empty() ? base : base + kStateSubdirectory;
}

bool directoryWritable(const std::string& directory) {
  return ::access(directory.c_str(), W_OK | X_OK) == 0;
}
