#pragma once

#include <atomic>
#include <string>

#include "platform/file_system.h"

// Real files, with the executable placed wherever a test says (a temporary
// directory, usually).
class SimFileSystem : public FileSystem {
 public:
  explicit SimFileSystem(std::string modulePath = "/opt/kelvaro/kelvaro-driver");

  std::string modulePath() override { return modulePath_; }
  char pathSeparator() const override { return '/'; }
  std::FILE* open(const std::string& path, const char* mode) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool remove(const std::string& path) override;
  bool exists(const std::string& path) override;

  void setModulePath(std::string path) { modulePath_ = std::move(path); }
  // Every open fails from now on, as on a full or read-only disk.
  void setOpenFails(bool fails) { openFails_ = fails; }

 private:
  std::string modulePath_;
  std::atomic<bool> openFails_{false};
};
