#pragma once

// A test in a clean process (see ScratchProcess) with an empty emulated bus.

#include <gtest/gtest.h>

#include <string>

#include "support/scratch_process.h"

class SessionTest : public ::testing::Test, public ScratchProcess {
 protected:
  SessionTest();
  ~SessionTest() override;
};

// A session with its buffers and log, the default gray thresholds, and one
// emulated panel plugged in and opened.
class PanelTest : public SessionTest {
 protected:
  PanelTest();
  std::string log() const { return readFile(path("Veldspan.log")); }
};
