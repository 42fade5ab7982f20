// From a change drawn on the X display named by DISPLAY to the first data
// piece of the frame that shows it, while the transfer worker runs its passes
// on the wall clock as in an active kelvaro (mirror 1600 x 1200, A2, the
// emulated panel on instant timing). Each change is drawn at a random moment
// of the worker's passes, after the last one has been shown. Reported (ms):
// latency_median and latency_p90; paused_median, the part of it the worker
// spent in its own pauses (the rest after a still frame, the pause before a
// piece); unpaused_median, the latency less those pauses. The _Whole case
// reads the whole screen every pass, as without DAMAGE.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "app/transfer_worker.h"
#include "bench_session.h"
#include "common/session_state.h"
#include "device/device_link.h"
#include "panelsim.h"
#include "platform/posix/real_clock.h"
#include "platform/sim/sim_platform.h"
#include "x11_ports.h"
#include "x11_text_cell.h"

namespace {

using Steady = std::chrono::steady_clock;
constexpr auto kPoll = std::chrono::microseconds(100);
constexpr auto kGiveUp = std::chrono::seconds(10);
constexpr int kChanges = 40;
constexpr int kUploadCode = 1;

struct LatencyCase {
  const char* name;
  ShmScreen::Changes changes;
};

const LatencyCase kCases[] = {
    {"X11Latency/A2_L_Damage", ShmScreen::Changes::Tracked},
    {"X11Latency/A2_L_Whole", ShmScreen::Changes::Untracked},
};

double ms(Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double percentile90(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() * 9 / 10];
}

// The wall clock, keeping account of the time spent in pauses.
class PauseMeter : public RealClock {
 public:
  struct Reading {
    Steady::time_point at;
    Steady::duration paused;  // in pauses ended by `at`, and in the one under way
  };

  void sleepMs(std::uint32_t ms) override {
    begin();
    RealClock::sleepMs(ms);
    end();
  }
  bool waitMs(std::uint32_t ms, WakeEvent& wake) override {
    begin();
    const bool woken = RealClock::waitMs(ms, wake);
    end();
    return woken;
  }
  Reading read() {
    std::lock_guard lock(mutex_);
    const Steady::time_point now = Steady::now();
    return {now, ended_ + (pausing_ ? now - since_ : Steady::duration::zero())};
  }

 private:
  void begin() {
    std::lock_guard lock(mutex_);
    pausing_ = true;
    since_ = Steady::now();
  }
  void end() {
    std::lock_guard lock(mutex_);
    pausing_ = false;
    ended_ += Steady::now() - since_;
  }
  std::mutex mutex_;
  bool pausing_ = false;
  Steady::time_point since_;
  Steady::duration ended_{};
};

// The worker's passes on a thread of their own, counted.
class ActiveWorker {
 public:
  ActiveWorker() : thread_([this] { run(); }) {}
  ~ActiveWorker() {
    stop_ = true;
    thread_.join();
  }
  int passes() const { return passes_; }

 private:
  void run() {
    while (!stop_) {
      session().activityFlag = 1;
      TransferPass(0);
      ++passes_;
    }
  }
  std::atomic<bool> stop_{false};
  std::atomic<int> passes_{0};
  std::thread thread_;
};

// The first data piece after command `seen`, once it is there.
bool dataPieceAfter(int device, std::size_t seen) {
  if (panelsim::commandCount(device) <= seen) return false;
  const std::vector<panelsim::Command> t = panelsim::transcript(device);
  return std::any_of(t.begin() + static_cast<std::ptrdiff_t>(seen), t.end(),
                     [](const panelsim::Command& c) { return c.code == kUploadCode; });
}

void waitUntil(const auto& done) {
  const Steady::time_point limit = Steady::now() + kGiveUp;
  while (!done()) {
    if (Steady::now() > limit) {
      std::fprintf(stderr, "X11Latency: the panel was sent nothing for %lld s\n",
                   static_cast<long long>(kGiveUp.count()));
      std::abort();
    }
    std::this_thread::sleep_for(kPoll);
  }
}

void latency(benchmark::State& state, const LatencyCase* c) {
  SimPlatform sim;
  PauseMeter meter;
  prepareBenchSession();
  X11Ports x11(c->changes);
  if (!x11.ok()) {
    state.SkipWithError(X11Ports::kMissing);
    return;
  }
  x11.ports().clock = &meter;
  const int device = openMirrorA2Panel();
  TextCell cell;
  cell.draw(false);

  std::vector<double> latencies, paused, unpaused;
  std::mt19937 random(20261218);
  {
    ActiveWorker worker;
    waitUntil([&] { return worker.passes() >= 2; });  // the one-time refresh and the first frame
    bool dark = false;
    for (auto _ : state) {
      for (int i = 0; i < kChanges; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 150));
        const int shown = panelsim::shownCount(device);
        const std::size_t seen = panelsim::commandCount(device);
        cell.draw(dark = !dark);
        const PauseMeter::Reading drawn = meter.read();
        waitUntil([&] { return dataPieceAfter(device, seen); });
        const PauseMeter::Reading piece = meter.read();
        const Steady::duration inPauses = piece.paused - drawn.paused;
        latencies.push_back(ms(piece.at - drawn.at));
        paused.push_back(ms(inPauses));
        unpaused.push_back(ms(piece.at - drawn.at - inPauses));
        waitUntil([&] { return panelsim::shownCount(device) > shown; });
      }
    }
  }
  OV_CloseDevice();
  if (!sim.ui.boxes().empty()) std::abort();
  state.counters["latency_median"] = median(latencies);
  state.counters["latency_p90"] = percentile90(latencies);
  state.counters["paused_median"] = median(paused);
  state.counters["unpaused_median"] = median(unpaused);
}

[[maybe_unused]] const bool kRegistered = [] {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  for (const LatencyCase& c : kCases) {
    benchmark::RegisterBenchmark(c.name, latency, &c)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  return true;
}();

}  // namespace
