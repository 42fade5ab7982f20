#pragma once

// A test in a clean process (see ScratchProcess) with an empty emulated bus.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_process.h"

// Every emulated panel of the test must see a clean protocol: at the end the
// panels' transcripts hold no violation but those the test names.
class SessionTest : public ::testing::Test, public ScratchProcess {
 protected:
  SessionTest();
  ~SessionTest() override;

  // Violations an injected fault makes unavoidable, as panelsim words them.
  void expectViolations(std::vector<std::string> violations) { expected_ = std::move(violations); }

 private:
  std::vector<std::string> expected_;
};

// A session with its buffers and log, the default gray thresholds, and one
// emulated panel plugged in and opened.
class PanelTest : public SessionTest {
 protected:
  PanelTest();
  std::string log() const { return readFile(path("Veldspan.log")); }
};
