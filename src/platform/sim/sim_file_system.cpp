/*
 * Passes file operations to the POSIX helpers, except that open returns null while
 * setOpenFails(true) is in force; rename goes through renameNoReplace, and modulePath is only ever
 * the stored string.
 */
#include "platform/sim/sim_file_system.h"

#include "platform/posix/posix_files.h"

SimFileSystem::SimFileSystem(std::string modulePath) : modulePath_(std::move(modulePath)) {}

std::FILE* SimFileSystem::open(const std::string& path, const char* mode) {
  return openFails_ ? nullptr : posixfiles::open(path, mode);
}

bool SimFileSystem::rename(const std::string& from, const std::string& to) {
  return posixfiles::renameNoReplace(from, to);
}

bool SimFileSystem::remove(const std::string& path) { return posixfiles::remove(path); }

bool SimFileSystem::exists(const std::string& path) { return posixfiles::exists(path); }
