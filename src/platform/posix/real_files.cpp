/*
 * Implements FileSystem on Linux, forwarding the file operations to posixfiles.
 */
#include "platform/posix/real_files.h"

#include <unistd.h>

#include <climits>

#include "platform/posix/posix_files.h"

std::string RealFiles::modulePath() {
  char buf[PATH_MAX];
  // readlink writes no NUL, so the string is built from its length n. A failure (-1) or a zero
  // length gives an empty path.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::FILE* RealFiles::open(const std::string& path, const char* mode) {
  return posixfiles::open(path, mode);
}

bool RealFiles::rename(const std::string& from, const std::string& to) {
  // Refuses to replace an existing target, as FileSystem::rename requires.
  return posixfiles::renameNoReplace(from, to);
}

bool RealFiles::remove(const std::string& path) { return posixfiles::remove(path); }

bool RealFiles::exists(const std::string& path) { return posixfiles::exists(path); }
