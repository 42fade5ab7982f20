/*
 * Sets up the shared fuzz process, writes input files beside the executable, and brings one
 * emulated panel up and down around a target.
 */
#include "fuzz_world.h"

#include <fstream>

#include "common/session_state.h"
#include "device/buffers.h"
#include "device/device_link.h"
#include "fuzz_check.h"
#include "log/log.h"
#include "panelsim.h"

FuzzWorld& FuzzWorld::shared() {
  static FuzzWorld world;
  return world;
}

void FuzzWorld::put(const std::string& name, const std::uint8_t* data, std::size_t size) const {
  std::ofstream file(path(name), std::ios::binary);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  FUZZ_CHECK(file.good());
}

OpenPanel::OpenPanel() {
  panelsim::setTiming(panelsim::Timing::Instant);
  panelsim::reset();
  // Buffers and log outlive each input in the shared process, so each is made only when absent.
  FUZZ_CHECK(OV_BuffersReady() || OV_AllocBuffers() == kOk);
  FUZZ_CHECK(session().logFile || LogOpen() == kOk);
  panelsim::plug();
  FUZZ_CHECK(OV_OpenDevice() != nullptr);
}

OpenPanel::~OpenPanel() {
  OV_CloseDevice();
  panelsim::reset();
}
