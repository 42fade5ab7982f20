/*
 * SessionTest makes the panel emulation instant and clears it and its pending violations.
 * Afterwards it closes the device and compares the recorded violations with those expected.
 * PanelTest adds buffers, the log, the default thresholds and one opened panel.
 */
#include "support/session_fixture.h"

#include "common/session_state.h"
#include "device/buffers.h"
#include "device/device_link.h"
#include "log/log.h"
#include "panelsim.h"

SessionTest::SessionTest() {
  panelsim::setTiming(panelsim::Timing::Instant);
  panelsim::reset();
  panelsim::takeViolations();
}

SessionTest::~SessionTest() {
  // Closing first means the close's own traffic is checked too.
  OV_CloseDevice();
  EXPECT_EQ(panelsim::takeViolations(), expected_) << "protocol violations the panel recorded";
  panelsim::reset();
}

PanelTest::PanelTest() {
  EXPECT_EQ(OV_AllocBuffers(), kOk);
  EXPECT_EQ(LogOpen(), kOk);
  for (std::size_t i = 0; i < kDefaultGrayThresholds.size(); ++i) {
    session().grayThresholds[i] = kDefaultGrayThresholds[i];
  }
  panelsim::plug();
  EXPECT_NE(OV_OpenDevice(), nullptr);
}
