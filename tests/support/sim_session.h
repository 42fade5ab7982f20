#pragma once

// A clean session over the sim platform: the executable sits in a fresh
// temporary directory, the log is open there and the session buffers exist.

#include <fstream>
#include <string>

#include "common/session_state.h"
#include "device/buffers.h"
#include "log/log.h"
#include "support/scratch_process.h"

class SimSession : public ScratchProcess {
 public:
  SimSession() {
    LogOpen();
    OV_AllocBuffers();
  }

  std::string readFile(const std::string& name) const { return ScratchProcess::readFile(path(name)); }

  void writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }

  std::string log() const { return readFile(kLogFileName); }
  bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
};
