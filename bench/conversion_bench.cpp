// The fourteen conversions at their source sizes (the Resize ones from a
// 1366 x 768 screen) on a desktop-like picture, and the floor they are judged
// by: a copy of the whole 5,760,000-byte source.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "bench_session.h"
#include "common/session_state.h"
#include "desktop_picture.h"
#include "imaging/conversion_table.h"
#include "imaging/frame_format.h"

namespace {

constexpr int kStretchWidth = 1366;
constexpr int kStretchHeight = 768;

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

void convert(benchmark::State& state, const ConversionInfo* c) {
  prepareBenchSession();
  SessionState& s = session();
  if (c->anySourceSize()) {
    s.curScreenWidth = kStretchWidth;
    s.curScreenHeight = kStretchHeight;
    drawDesktopPicture(s.captureBuffer.get(), kStretchWidth, kStretchHeight, frame::kColumns,
                       frame::kRows - kStretchHeight);
  } else {
    drawDesktopPicture(s.captureBuffer.get(), c->sourceWidth, c->sourceHeight, c->sourceWidth, 0);
  }
  for (auto _ : state) {
    c->convert();
    benchmark::DoNotOptimize(s.frameBuffer.get());
    benchmark::ClobberMemory();
  }
}

[[maybe_unused]] const bool kRegistered = [] {
  measured(benchmark::RegisterBenchmark("Floor/CopySource", copySource));
  for (const ConversionInfo& c : conversionTable())
    measured(benchmark::RegisterBenchmark(("Conv/" + std::string(c.name)).c_str(), convert, &c));
  return true;
}();

}  // namespace
