#pragma once

#include "platform/file_system.h"

// Files through the wide-character calls, so that any path the user has works.
class Win32Files : public FileSystem {
 public:
  std::string modulePath() override;
  char pathSeparator() const override { return '\\'; }
  std::FILE* open(const std::string& path, const char* mode) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool remove(const std::string& path) override;
  bool exists(const std::string& path) override;
};
