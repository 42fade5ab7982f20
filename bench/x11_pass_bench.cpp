// Whole passes of the transfer worker over the X display named by DISPLAY
// (there only when one is): the displays through RandR and the screen through
// MIT-SHM in place of the sim's, the emulated panel on instant timing, mirror
// 1600 x 1200 of a primary at least that large (scripts/with-xvfb gives one).
// X11Pass/A2_L_Unchanged_Damage is a still screen with DAMAGE telling so;
// X11Pass/A2_L_TextCell_Damage has one 80 x 20 text cell redrawn before each
// pass (the drawing itself not timed); the _Whole ones read the whole screen
// every pass, as without DAMAGE.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/transfer_worker.h"
#include "bench_session.h"
#include "common/session_state.h"
#include "device/device_link.h"
#include "panelsim.h"
#include "platform/sim/sim_platform.h"
#include "x11_ports.h"
#include "x11_text_cell.h"

namespace {

struct X11PassCase {
  const char* name;
  ShmScreen::Changes changes;
  bool textCell;
};

const X11PassCase kCases[] = {
    {"X11Pass/A2_L_Unchanged_Damage", ShmScreen::Changes::Tracked, false},
    {"X11Pass/A2_L_Unchanged_Whole", ShmScreen::Changes::Untracked, false},
    {"X11Pass/A2_L_TextCell_Damage", ShmScreen::Changes::Tracked, true},
    {"X11Pass/A2_L_TextCell_Whole", ShmScreen::Changes::Untracked, true},
};

void x11Pass(benchmark::State& state, const X11PassCase* c) {
  SimPlatform sim;
  prepareBenchSession();
  X11Ports x11(c->changes);
  if (!x11.ok()) {
    state.SkipWithError(X11Ports::kMissing);
    return;
  }
  const int device = openMirrorA2Panel();
  SessionState& s = session();
  TextCell cell;
  cell.draw(false);
  s.activityFlag = 1;
  if (!TransferPass(0)) std::abort();  // the one-time refresh and the first frame

  const int shownBefore = panelsim::shownCount(device);
  bool dark = false;
  for (auto _ : state) {
    if (c->textCell) {
      state.PauseTiming();
      dark = !dark;
      cell.draw(dark);
      state.ResumeTiming();
    }
    s.activityFlag = 1;
    TransferPass(0);
  }
  // A failed step would end the pass early with a warning box.
  const int framesShown = panelsim::shownCount(device) - shownBefore;
  if (!sim.ui.boxes().empty() || framesShown != (c->textCell ? state.iterations() : 0)) std::abort();
  OV_CloseDevice();
}

[[maybe_unused]] const bool kRegistered = [] {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  for (const X11PassCase& c : kCases) measured(benchmark::RegisterBenchmark(c.name, x11Pass, &c));
  return true;
}();

}  // namespace
