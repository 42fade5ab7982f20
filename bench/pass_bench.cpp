// One whole pass of the transfer worker on the host side: the status query,
// the capture of the sim screen with the pointer drawn, the conversion, the
// comparison with the last frame and the hand-off to the emulated panel. The
// pauses go to the virtual clock, so only the work counts. Pass/Capture_L is
// the capture alone (the sim's screen copy and 24-bit retrieval with the
// pointer drawn), the share of a 1600 x 1200 pass that is not the host's own.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "app/transfer_worker.h"
#include "bench_session.h"
#include "capture/arrow_cursor.h"
#include "capture/screen_capture.h"
#include "common/session_state.h"
#include "desktop_picture.h"
#include "device/device_link.h"
#include "panelsim.h"
#include "platform/sim/sim_platform.h"

namespace {

struct PassCase {
  const char* name;
  int dispMode;
  int width, height;
  int grayMode;
  bool changed;  // every pass shows the negative of the last picture
};

const PassCase kCases[] = {
    {"Pass/A2_L_Changed", 3, 1600, 1200, kGrayA2, true},
    {"Pass/A2_L_Unchanged", 3, 1600, 1200, kGrayA2, false},
    {"Pass/A16_L_Changed", 3, 1600, 1200, kGrayA16, true},
    {"Pass/A5_S_Changed", 1, 800, 600, kGrayA5, true},
};

// The desktop picture as the sim display holds it: 0x00RRGGBB, rows top-down.
std::vector<std::uint32_t> desktopPixels(int width, int height) {
  std::vector<std::uint8_t> bgr(std::size_t(width) * height * 3);
  drawDesktopPicture(bgr.data(), width, height, width, 0);
  std::vector<std::uint32_t> pixels(std::size_t(width) * height);
  for (int top = 0; top < height; ++top)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &bgr[(std::size_t(height - 1 - top) * width + x) * 3];
      pixels[std::size_t(top) * width + x] = std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    }
  return pixels;
}

void workerPass(benchmark::State& state, const PassCase* c) {
  SimPlatform sim;
  prepareBenchSession();
  panelsim::setTiming(panelsim::Timing::Instant);  // the host's own time, not the panel's
  panelsim::reset();
  const int device = panelsim::plug();
  if (!OV_OpenDevice()) std::abort();

  sim.displays.setSize(SimDisplays::kPrimaryName, c->width, c->height);
  std::vector<std::uint32_t>& shown = sim.displays.primary().picture.pixels;
  shown = desktopPixels(c->width, c->height);
  std::vector<std::uint32_t> other = shown;
  if (c->changed)
    for (std::uint32_t& p : other) p = ~p & 0xFFFFFFu;
  sim.screen.setCursor(OV_CreateArrowCursor());
  sim.screen.setCursorPosition(c->width / 2, c->height / 2);

  SessionState& s = session();
  s.transferState = kTransferRun;
  s.disp_mode = c->dispMode;
  s.cap_mode = kCapPrimary;
  s.grayMode = c->grayMode;
  s.mainScreenForceMode = kForceNormal;
  s.activityFlag = 1;
  if (!TransferPass(0)) std::abort();  // the one-time refresh and the first frame

  const int shownBefore = panelsim::shownCount(device);
  for (auto _ : state) {
    shown.swap(other);
    s.activityFlag = 1;
    TransferPass(0);
  }
  // A failed step would end the pass early with a warning box.
  const int framesShown = panelsim::shownCount(device) - shownBefore;
  if (!sim.ui.boxes().empty() || framesShown != (c->changed ? state.iterations() : 0)) std::abort();
  OV_CloseDevice();
}

void captureOnly(benchmark::State& state) {
  SimPlatform sim;
  prepareBenchSession();
  const PassCase& c = kCases[1];
  sim.displays.setSize(SimDisplays::kPrimaryName, c.width, c.height);
  sim.displays.primary().picture.pixels = desktopPixels(c.width, c.height);
  sim.screen.setCursor(OV_CreateArrowCursor());
  sim.screen.setCursorPosition(c.width / 2, c.height / 2);
  session().mainScreenForceMode = kForceNormal;
  for (auto _ : state) {
    if (OV_CaptureMainScreen(c.width, c.height) != kOk) std::abort();
    benchmark::ClobberMemory();
  }
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const PassCase& c : kCases) measured(benchmark::RegisterBenchmark(c.name, workerPass, &c));
  measured(benchmark::RegisterBenchmark("Pass/Capture_L", captureOnly));
  return true;
}();

}  // namespace
