// What an idle panel costs the host: the transfer worker left alone on the
// wall clock, over the sim screen and the emulated panel keeping a real
// panel's time. Idle/Worker reports the process's CPU time per second of
// wall time (cpu_share, 0.01 being one percent of a core) and the passes a
// second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "app/transfer_worker.h"
#include "bench_session.h"
#include "common/session_state.h"
#include "device/device_link.h"
#include "panelsim.h"
#include "platform/posix/real_clock.h"
#include "platform/sim/sim_platform.h"

namespace {

constexpr auto kSpan = std::chrono::seconds(2);

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void idleWorker(benchmark::State& state) {
  SimPlatform sim;
  RealClock wall;
  platform().clock = &wall;
  prepareBenchSession();
  panelsim::reset();
  panelsim::setTiming(panelsim::Timing::Real);
  panelsim::plug();
  if (!OV_OpenDevice()) std::abort();
  sim.displays.setSize(SimDisplays::kPrimaryName, 1600, 1200);
  SessionState& s = session();
  s.transferState = kTransferRun;
  s.disp_mode = 3;
  s.cap_mode = kCapPrimary;
  s.idleState = 1;
  s.idleCounter = 100;

  double cpu = 0, seconds = 0, passes = 0;
  for (auto _ : state) {
    const double cpu0 = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < kSpan) {
      TransferPass(0);
      ++passes;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += processCpuSeconds() - cpu0;
  }
  if (s.idleState != 1 || !sim.ui.boxes().empty()) std::abort();
  state.counters["cpu_share"] = cpu / seconds;
  state.counters["passes_per_s"] = passes / seconds;
  OV_CloseDevice();
  panelsim::setTiming(panelsim::Timing::Instant);
}

}  // namespace

BENCHMARK(idleWorker)->Name("Idle/Worker")->Iterations(3)->Unit(benchmark::kSecond);
