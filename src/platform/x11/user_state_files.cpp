#include "platform/x11/user_state_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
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
    : UserStateFiles(modulePath, stateDirectory, parentOf(modulePath),
                     !programDirWritable && !stateDirectory.empty()) {}

UserStateFiles::UserStateFiles(std::string modulePath, std::string stateDirectory,
                               std::string shippedDirectory, bool redirect)
    : modulePath_(std::move(modulePath)),
      programDir_(parentOf(modulePath_)),
      stateDir_(std::move(stateDirectory)),
      shippedDir_(std::move(shippedDirectory)),
      redirect_(redirect) {}

UserStateFiles UserStateFiles::installed(std::string modulePath, std::string stateDirectory,
                                         std::string dataDirectory) {
  return UserStateFiles(std::move(modulePath), std::move(stateDirectory), std::move(dataDirectory),
                        true);
}

bool UserStateFiles::kept(const std::string& path) const {
  return redirect_ && parentOf(path) == programDir_;
}

std::string UserStateFiles::stateFile(const std::string& path) const {
  return stateDir_.empty() ? std::string() : stateDir_ + path.substr(programDir_.size());
}

std::string UserStateFiles::readPath(const std::string& path) const {
  if (!kept(path)) return path;
  const std::string mine = stateFile(path);
  if (!mine.empty() && posixfiles::exists(mine)) return mine;
  return shippedDir_ + path.substr(programDir_.size());
}

std::string UserStateFiles::forWriting(const std::string& path) const {
  if (!kept(path)) return path;
  const std::string mine = stateFile(path);
  return !mine.empty() && makeDirectories(stateDir_) == 0 ? mine : std::string();
}

std::FILE* UserStateFiles::open(const std::string& path, const char* mode) {
  const std::string target = writes(mode) ? forWriting(path) : readPath(path);
  if (target.empty()) return nullptr;
  return posixfiles::open(target, mode);
}

bool UserStateFiles::rename(const std::string& from, const std::string& to) {
  const std::string target = forWriting(to);
  return !target.empty() && posixfiles::renameNoReplace(readPath(from), target);
}

// Never a shipped file when the state directory stands in for the program's:
// the program did not make that one.
bool UserStateFiles::remove(const std::string& path) {
  if (!kept(path)) return posixfiles::remove(path);
  const std::string mine = stateFile(path);
  return !mine.empty() && posixfiles::remove(mine);
}

bool UserStateFiles::exists(const std::string& path) { return posixfiles::exists(readPath(path)); }

std::string userStateDirectory() {
  const std::string base = xdgBaseDirectory("XDG_STATE_HOME", ".local/state");
  return base.empty() ? base : base + kStateSubdirectory;
}

bool directoryWritable(const std::string& directory) {
  return ::access(directory.c_str(), W_OK | X_OK) == 0;
}

std::unique_ptr<UserStateFiles> programFilesFor(const std::string& modulePath,
                                                const std::string& dataFromProgramDir) {
  const std::string directory = parentOf(modulePath);
  char data[PATH_MAX];
  struct stat st {};
  if (::realpath((directory + "/" + dataFromProgramDir).c_str(), data) != nullptr &&
      ::stat(data, &st) == 0 && S_ISDIR(st.st_mode)) {
    return std::make_unique<UserStateFiles>(
        UserStateFiles::installed(modulePath, userStateDirectory(), data));
  }
  return std::make_unique<UserStateFiles>(modulePath, userStateDirectory(),
                                          directoryWritable(directory));
}
