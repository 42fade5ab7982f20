#pragma once

#include <memory>

#include "platform/platform.h"

// The real platform on Linux: wall clock, real files, version from the kernel,
// message boxes on standard error. Installs itself for its lifetime.
class PosixPlatform {
 public:
  PosixPlatform();
  ~PosixPlatform();
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

 private:
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<FileSystem> files_;
  std::unique_ptr<SystemInfo> system_;
  std::unique_ptr<UserInterface> ui_;
  std::unique_ptr<ImageDecoder> images_;
  Platform ports_;
};
