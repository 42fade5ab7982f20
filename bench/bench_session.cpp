#include "bench_session.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "common/session_state.h"
#include "device/buffers.h"

void prepareBenchSession() {
  SessionState& s = session();
  if (!s.captureBuffer && OV_AllocBuffers() != kOk) std::abort();
  for (int i = 0; i < 6; ++i) s.grayThresholds[i] = kDefaultGrayThresholds[i];
}

namespace {

double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

void measured(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest); }
