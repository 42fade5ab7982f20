#pragma once

// A clean session over the sim platform: the executable sits in a fresh
// temporary directory, the log is open there and the session buffers exist.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/session_state.h"
#include "device/buffers.h"
#include "log/log.h"
#include "platform/sim/sim_platform.h"

class SimSession {
 public:
  SimSession() {
    session().resetAtLoad();
    char pattern[] = "/tmp/kelvaro-test-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    sim.files.setModulePath(dir_ + "/kelvaro-driver.exe");
    LogOpen();
    OV_AllocBuffers();
  }
  ~SimSession() {
    if (session().logFile) std::fclose(session().logFile);
    session().logFile = nullptr;
    session().resetAtLoad();
    std::filesystem::remove_all(dir_);
  }
  SimSession(const SimSession&) = delete;
  SimSession& operator=(const SimSession&) = delete;

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  std::string readFile(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  void writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }

  std::string log() const { return readFile(kLogFileName); }
  bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }

  SimPlatform sim;

 private:
  std::string dir_;
};
