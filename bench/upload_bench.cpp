// One frame upload over the emulated panel: a changed 1-bit frame (every band
// sent, then shown) and an unchanged one (a comparison and the stop command).
// The pauses between pieces go to the virtual clock, so only the work counts.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_session.h"
#include "common/session_state.h"
#include "desktop_picture.h"
#include "device/device_link.h"
#include "device/frame_upload.h"
#include "panelsim.h"
#include "platform/sim/sim_platform.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

void openEmulatedPanel() {
  panelsim::setTiming(panelsim::Timing::Instant);  // the host's own time, not the panel's
  panelsim::reset();
  panelsim::plug();
  if (!OV_OpenDevice()) std::abort();
}

void uploadChanged(benchmark::State& state) {
  SimPlatform sim;
  prepareBenchSession();
  openEmulatedPanel();
  for (auto _ : state) {
    state.PauseTiming();
    // Alternate between the picture and its negative, so every band differs.
    std::uint8_t* capture = session().captureToWrite();
    for (std::size_t i = 0; i < std::size_t{kWidth} * kHeight * 3; ++i) capture[i] = ~capture[i];
    state.ResumeTiming();
    if (OV_A2_L() != kOk) std::abort();
  }
  OV_CloseDevice();
}

void uploadUnchanged(benchmark::State& state) {
  SimPlatform sim;
  prepareBenchSession();
  openEmulatedPanel();
  drawDesktopPicture(session().captureBuffer.get(), kWidth, kHeight, kWidth, 0);
  if (OV_A2_L() != kOk) std::abort();
  // Each round as after a capture that wrote the same picture again.
  for (auto _ : state) {
    ++session().captureGeneration;
    if (OV_A2_L() != kOk) std::abort();
  }
  OV_CloseDevice();
}

}  // namespace

BENCHMARK(uploadChanged)->Name("Upload/A2_L_Changed")->Unit(benchmark::kMillisecond);
BENCHMARK(uploadUnchanged)->Name("Upload/A2_L_Unchanged")->Unit(benchmark::kMillisecond);
