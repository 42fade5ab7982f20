#pragma once

// A clean process for a test: the sim platform with the executable in a
// fresh temporary directory and the session record as at load. Undone,
// log file and directory included, when it goes.

#include <string>

#include "platform/sim/sim_platform.h"

class ScratchProcess {
 public:
  ScratchProcess();
  ~ScratchProcess();
  ScratchProcess(const ScratchProcess&) = delete;
  ScratchProcess& operator=(const ScratchProcess&) = delete;

  // A file beside the executable.
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  static std::string readFile(const std::string& fullPath);

  SimPlatform sim;

 private:
  std::string dir_;
};
