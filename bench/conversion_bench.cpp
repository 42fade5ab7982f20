// The fourteen conversions at their source sizes (the Resize ones from a
// 1366 x 768 screen) on a desktop-like picture, and the floor they are judged
// by: a copy of the whole 5,760,000-byte source. Conv/<name> runs the fastest
// kernel set; Conv/<name>/<set> each slower set the processor has.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_session.h"
#include "common/session_state.h"
#include "desktop_picture.h"
#include "imaging/conversion_table.h"
#include "imaging/frame_format.h"
#include "imaging/pixel_kernels.h"

namespace {

// The screen size that conversions accepting any source size are fed.
constexpr int kStretchWidth = 1366;
constexpr int kStretchHeight = 768;

// The floor: one memcpy of the whole capture buffer per iteration. DoNotOptimize and ClobberMemory
// keep the copy from being dropped, and the bytes processed come to iterations times
// kCaptureBufferSize.
void copySource(benchmark::State& state) {
  prepareBenchSession();
  const std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[kCaptureBufferSize]());
  const std::uint8_t* source = session().captureBuffer.get();
  for (auto _ : state) {
    std::memcpy(copy.get(), source, kCaptureBufferSize);
    benchmark::DoNotOptimize(copy.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kCaptureBufferSize));
}

// Pairs a conversion with the kernel set it must run on; its address is passed to the benchmark as
// the argument.
struct SetRun {
  const ConversionInfo* conversion;
  KernelSet set;
};

// Keeps the first set that useKernelSet accepts, so the fastest available one is active; if none
// is accepted, the current set stays.
void useFastestKernels() {
  for (KernelSet s : kKernelSetsFastestFirst)
    if (useKernelSet(s)) return;
}

void convert(benchmark::State& state, const ConversionInfo* c) {
  prepareBenchSession();
  SessionState& s = session();
  // The stretch picture is drawn with stride frame::kColumns starting at buffer row kRows - 768,
  // so it fills the last 768 rows of the full-frame buffer.
  if (c->anySourceSize()) {
    s.curScreenWidth = kStretchWidth;
    s.curScreenHeight = kStretchHeight;
    drawDesktopPicture(s.captureBuffer.get(), kStretchWidth, kStretchHeight, frame::kColumns,
                       frame::kRows - kStretchHeight);
  } else {
    // A fixed-size conversion gets its picture packed at its own width from buffer row 0.
    drawDesktopPicture(s.captureBuffer.get(), c->sourceWidth, c->sourceHeight, c->sourceWidth, 0);
  }
  for (auto _ : state) {
    c->convert();
    benchmark::DoNotOptimize(s.frameBuffer.get());
    benchmark::ClobberMemory();
  }
}

// Restoring the fastest set afterwards keeps the later Conv/<name> runs on the fastest kernels.
void convertWith(benchmark::State& state, const SetRun* run) {
  useKernelSet(run->set);
  convert(state, run->conversion);
  useFastestKernels();
}

struct SlowerSet {
  KernelSet set;
  const char* name;
};

constexpr SlowerSet kSlowerSets[] = {
    {KernelSet::Portable, "portable"}, {KernelSet::Sse41, "sse4.1"}, {KernelSet::Avx2, "avx2"}};

// Runs during static initialization, so every benchmark is registered before main runs them.
[[maybe_unused]] const bool kRegistered = [] {
  measured(benchmark::RegisterBenchmark("Floor/CopySource", copySource));
  static std::vector<SetRun> runs;
  // Reserving the largest possible count up front means push_back never reallocates, which keeps
  // each &runs.back() handed to an earlier benchmark valid.
  runs.reserve(conversionTable().size() * std::size(kSlowerSets));
  for (const ConversionInfo& c : conversionTable()) {
    const std::string name = "Conv/" + std::string(c.name);
    measured(benchmark::RegisterBenchmark(name.c_str(), convert, &c));
    for (const SlowerSet& s : kSlowerSets) {
      // A set the processor lacks gets no benchmark at all.
      if (!kernelSetAvailable(s.set)) continue;
      runs.push_back({&c, s.set});
      measured(benchmark::RegisterBenchmark((name + "/" + s.name).c_str(), convertWith, &runs.back()));
    }
  }
  return true;
}();

}  // namespace
