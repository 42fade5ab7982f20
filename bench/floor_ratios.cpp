// kelvaro_bench's entry: the usual console report, then every benchmark's best
// time as a ratio to the floor (Floor/CopySource) measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Must match the name conversion_bench registers for the floor, or no table is printed.
constexpr const char* kFloor = "Floor/CopySource";
// Benchmarks that measure a share of the wall clock, not work against the floor.
constexpr const char* kWallClockGroup = "Idle/";

class FloorRatioReporter : public benchmark::ConsoleReporter {
 public:
  // OO_None turns off colour and other console options.
  FloorRatioReporter() : ConsoleReporter(OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // Only single runs and the "min" aggregate of repetitions count; other aggregates are
      // skipped.
      const bool best = r.run_type == Run::RT_Iteration || r.aggregate_name == "min";
      if (r.error_occurred || !best || r.run_name.str().starts_with(kWallClockGroup)) continue;
      // GetTimeUnitMultiplier gives units per second (1e6 for microseconds), so dividing by it
      // puts every time in seconds.
      const double toSeconds = 1.0 / benchmark::GetTimeUnitMultiplier(r.time_unit);
      // The first sighting of a name creates a Best at the sentinel; repetitions reported under
      // the same name then keep the smallest value.
      Best& b = best_.try_emplace(r.run_name.str()).first->second;
      b.cpu = std::min(b.cpu, r.GetAdjustedCPUTime() * toSeconds);
      b.real = std::min(b.real, r.GetAdjustedRealTime() * toSeconds);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto floor = best_.find(kFloor);
    // If the floor was filtered out or failed, only the console report is printed.
    if (floor == best_.end()) return;
    std::FILE* out = stdout;
    std::fprintf(out, "\nBest of the run as multiples of %s (CPU %.0f us, real %.0f us):\n", kFloor,
                 floor->second.cpu * 1e6, floor->second.real * 1e6);
    std::fprintf(out, "%-28s %12s %8s %12s %8s\n", "benchmark", "CPU us", "x floor", "real us", "x floor");
    // The map orders rows by name, and the floor's own row reads 1.00.
    for (const auto& [name, b] : best_) {
      std::fprintf(out, "%-28s %12.0f %8.2f %12.0f %8.2f\n", name.c_str(), b.cpu * 1e6, b.cpu / floor->second.cpu,
                   b.real * 1e6, b.real / floor->second.real);
    }
  }

 private:
  struct Best {
    // The large starting value lets the first std::min take any real time.
    double cpu = 1e30;
    double real = 1e30;
  };
  std::map<std::string, Best> best_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // An unknown flag exits with 1 before anything runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FloorRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
