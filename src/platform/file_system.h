#pragma once

#include <cstdio>
#include <string>

// Files and the program's own location. Paths are UTF-8; a backend converts at
// its edge.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Full path of the running executable.
  virtual std::string modulePath() = 0;
  virtual char pathSeparator() const = 0;
  virtual std::FILE* open(const std::string& path, const char* mode) = 0;
  // Fails when `to` exists, as the platform's rename does.
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  virtual bool remove(const std::string& path) = 0;
  virtual bool exists(const std::string& path) = 0;
};
