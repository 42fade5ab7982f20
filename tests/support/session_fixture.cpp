#include "support/session_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/session_state.h"
#include "device/buffers.h"
#include "device/device_link.h"
#include "log/log.h"
#include "panelsim.h"

SessionTest::SessionTest() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelvaro-XXXXXX").string();
  dir_ = mkdtemp(pattern.data()) ? pattern : std::string();
  sim.files.setModulePath(dir_ + "/kelvaro-driver");
  session().resetAtLoad();
  panelsim::reset();
}

SessionTest::~SessionTest() {
  SessionState& s = session();
  OV_CloseDevice();
  if (s.logFile) std::fclose(s.logFile);
  s.resetAtLoad();
  panelsim::reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string SessionTest::readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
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
