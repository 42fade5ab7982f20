/*
 * Thin wrappers over the C library and Linux calls, each reporting success as true.
 */
#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

namespace posixfiles {

std::FILE* open(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool renameNoReplace(const std::string& from, const std::string& to) {
  // RENAME_NOREPLACE makes the call fail when `to` exists.
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

bool remove(const std::string& path) { return std::remove(path.c_str()) == 0; }

bool exists(const std::string& path) {
  struct stat st{};
  // Any successful stat counts, directories included.
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace posixfiles
