#pragma once

// A clean process for each test: the sim platform with the executable in a
// fresh temporary directory, the session record as at load, no log open, an
// empty emulated bus.

#include <gtest/gtest.h>

#include <string>

#include "platform/sim/sim_platform.h"

class SessionTest : public ::testing::Test {
 protected:
  SessionTest();
  ~SessionTest() override;

  // A file beside the executable.
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  static std::string readFile(const std::string& path);

  SimPlatform sim;

 private:
  std::string dir_;
};

// A session with its buffers and log, the default gray thresholds, and one
// emulated panel plugged in and opened.
class PanelTest : public SessionTest {
 protected:
  PanelTest();
  std::string log() const { return readFile(path("Veldspan.log")); }
};
