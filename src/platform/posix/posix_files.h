#pragma once

#include <cstdio>
#include <string>

// File operations shared by the POSIX and sim backends.
namespace posixfiles {
std::FILE* open(const std::string& path, const char* mode);
// Like the Windows rename: refuses to replace an existing target.
bool renameNoReplace(const std::string& from, const std::string& to);
bool remove(const std::string& path);
bool exists(const std::string& path);
}  // namespace posixfiles
