// A frame's screen capture on the X display named by DISPLAY (the benchmark is
// there only when one is): a 1600 x 1200 region copied by the server into
// shared memory, and then retrieved as the 24-bit picture the core converts.
// The copy should cost about one memory copy, as Floor/CopySource. Then the
// core's capture of a primary of at least 1600 x 1200 into a 1600 x 1200
// picture, through the RandR and MIT-SHM ports: of a still screen, with one
// 80 x 20 text cell redrawn before each (not timed), and whole every time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_session.h"
#include "capture/screen_capture.h"
#include "common/session_state.h"
#include "platform/sim/sim_platform.h"
#include "platform/x11/shm_screen.h"
#include "platform/x11/xcb_reply.h"
#include "x11_ports.h"
#include "x11_text_cell.h"

#include <xcb/randr.h>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

// The first monitor wide and tall enough for the region.
std::string largeMonitor(const XcbConnection& x) {
  xcb_connection_t* c = x.get();
  const XcbReply<xcb_randr_get_monitors_reply_t> monitors(
      xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, x.root(), 1), nullptr));
  if (!monitors) return {};
  for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
       xcb_randr_monitor_info_next(&it)) {
    if (it.data->width < kWidth || it.data->height < kHeight) continue;
    const XcbReply<xcb_get_atom_name_reply_t> name(
        xcb_get_atom_name_reply(c, xcb_get_atom_name(c, it.data->name), nullptr));
    if (name) return {xcb_get_atom_name_name(name.get()), std::size_t(xcb_get_atom_name_name_length(name.get()))};
  }
  return {};
}

// One frame as the core makes it: display and bitmap made, copied, released.
void capture(benchmark::State& state, bool retrieve) {
  ShmScreen screen;
  const std::string monitor = largeMonitor(XcbConnection());
  if (!screen.ok() || !screen.sharedMemory() || monitor.empty()) {
    state.SkipWithError("no X display with shared memory and a 1600 x 1200 monitor");
    return;
  }
  std::vector<std::uint8_t> picture(pictureStride(kWidth) * kHeight);
  for (auto _ : state) {
    const ScreenObject display = screen.openDisplay(monitor);
    const ScreenObject bitmap = screen.createBitmap(display, kWidth, kHeight);
    if (!screen.copyDisplay(display, bitmap)) state.SkipWithError("the copy failed");
    if (retrieve) screen.retrieve(bitmap, {kWidth, kHeight}, 0, kHeight, picture);
    benchmark::DoNotOptimize(picture.data());
    screen.release(bitmap);
    screen.release(display);
  }
}

struct CoreCase {
  const char* name;
  ShmScreen::Changes changes;
  bool textCell;
};

const CoreCase kCoreCases[] = {
    {"X11/MainCapture_L_Unchanged_Damage", ShmScreen::Changes::Tracked, false},
    {"X11/MainCapture_L_TextCell_Damage", ShmScreen::Changes::Tracked, true},
    {"X11/MainCapture_L_Whole", ShmScreen::Changes::Untracked, false},
};

void coreCapture(benchmark::State& state, const CoreCase* c) {
  SimPlatform sim;
  prepareBenchSession();
  X11Ports x11(c->changes);
  if (!x11.ok()) {
    state.SkipWithError(X11Ports::kMissing);
    return;
  }
  session().mainScreenForceMode = kForceNormal;
  TextCell cell;
  bool dark = false;
  for (auto _ : state) {
    if (c->textCell) {
      state.PauseTiming();
      cell.draw(dark = !dark);
      state.ResumeTiming();
    }
    if (OV_CaptureMainScreen(kWidth, kHeight) != kOk) std::abort();
  }
}

[[maybe_unused]] const bool kRegistered = [] {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  measured(benchmark::RegisterBenchmark("X11/Capture1600x1200", capture, false)->UseRealTime());
  measured(benchmark::RegisterBenchmark("X11/CaptureRetrieve1600x1200", capture, true)->UseRealTime());
  for (const CoreCase& c : kCoreCases) measured(benchmark::RegisterBenchmark(c.name, coreCapture, &c));
  return true;
}();

}  // namespace
