// A frame's capture in the Wayland session named by WAYLAND_DISPLAY (the
// benchmark is there only when one is, at least 1600 x 1200, as
// bench/wayland-figures starts it): the core's capture of the primary into
// a 1600 x 1200 picture through the screen cast (or screencopy), each frame
// after the test window redrew an 80 x 20 cell or the whole output (not
// counted), and captured until the picture shows it. The frame's journey
// is asynchronous, so the time is the CPU time it costs: in our process
// (the capture and the stream's thread; the drawing's own thread time taken
// out) and in the compositor's processes (sway, the portal's backend,
// PipeWire: SCREENCAST_PIDS), per frame, as counters.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_session.h"
#include "capture/screen_capture.h"
#include "common/session_state.h"
#include "platform/sim/sim_platform.h"
#include "platform/wayland/capture_method.h"
#include "platform/wayland/wayland_outputs.h"
#include "surface_painter.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
// How often a capture looks again while the frame is on its way.
constexpr auto kPoll = std::chrono::milliseconds(1);

double secondsOf(const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; }

double processCpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return secondsOf(u.ru_utime) + secondsOf(u.ru_stime);
}

double threadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// CPU seconds of the compositor's processes so far.
double compositorCpu() {
  std::istringstream pids(std::string(std::getenv("SWAY_PID") ? std::getenv("SWAY_PID") : "") + " " +
                          (std::getenv("SCREENCAST_PIDS") ? std::getenv("SCREENCAST_PIDS") : ""));
  const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
  double total = 0;
  for (std::string pid; pids >> pid;) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command's closing parenthesis; utime and stime are the 14th and 15th.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 13; ++i) rest >> field;
    double utime = 0, stime = 0;
    rest >> utime >> stime;
    total += (utime + stime) / hz;
  }
  return total;
}

struct Case {
  const char* name;
  CaptureMethod method;
  bool whole;  // the whole output redrawn, else an 80 x 20 cell
};

const Case kCases[] = {
    {"Wayland/MainCapture_L_Portal_TextCell", CaptureMethod::Portal, false},
    {"Wayland/MainCapture_L_Portal_Whole", CaptureMethod::Portal, true},
    {"Wayland/MainCapture_L_Screencopy_TextCell", CaptureMethod::Screencopy, false},
};

std::uint32_t pictureAt(int x, int y) {
  const std::uint8_t* p = session().captureBuffer.get() + (kHeight - 1 - y) * pictureStride(kWidth) + x * 3;
  return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

void capture(benchmark::State& state, const Case* c) {
  SimPlatform sim;
  prepareBenchSession();
  SurfacePainter painter;
  WaylandOutputs outputs;
  const ScreenSize primary = outputs.primarySize();
  if (!painter.ok() || !outputs.ok() || primary.width < kWidth || primary.height < kHeight) {
    state.SkipWithError("no Wayland session with an output of at least 1600 x 1200");
    return;
  }
  WaylandScreen screen(frameSources(c->method, std::string()));
  Platform& simPorts = platform();
  Platform ports = simPorts;
  ports.displays = &outputs;
  ports.screen = &screen;
  installPlatform(&ports);
  session().mainScreenForceMode = kForceNormal;
  const int x = c->whole ? 0 : 700, y = c->whole ? 0 : 560;
  const int w = c->whole ? primary.width : 80, h = c->whole ? primary.height : 20;
  bool dark = false;
  double drawing = 0;
  const double ours = processCpu(), theirs = compositorCpu();
  for (auto _ : state) {
    const std::uint32_t colour = (dark = !dark) ? 0x202020 : 0xE0E0E0;
    const double before = threadCpu();
    painter.fill(x, y, w, h, colour);
    drawing += threadCpu() - before;
    for (int i = 0; i < 5000; ++i) {
      if (OV_CaptureMainScreen(kWidth, kHeight) != kOk) std::abort();
      if (pictureAt(x + 1, y + 1) == colour) break;
      std::this_thread::sleep_for(kPoll);
    }
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["our_cpu_ms"] = (processCpu() - ours - drawing) * 1e3 / frames;
  state.counters["compositor_cpu_ms"] = (compositorCpu() - theirs) * 1e3 / frames;
  installPlatform(&simPorts);
}

[[maybe_unused]] const bool kRegistered = [] {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (!display || !*display) return false;
  for (const Case& c : kCases) {
    benchmark::RegisterBenchmark(c.name, capture, &c)->UseRealTime()->Iterations(100)->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
