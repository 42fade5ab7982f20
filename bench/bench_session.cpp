/*
 * Prepares the session state every benchmark shares: the buffers are allocated once and reused,
 * and an emulated panel can be opened with the worker's fields set for a mirror A2 transfer.
 * Benchmarks registered through measured report their fastest repetition in microseconds.
 */
#include "bench_session.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "common/session_state.h"
#include "device/buffers.h"
#include "device/device_link.h"
#include "panelsim.h"

void prepareBenchSession() {
  SessionState& s = session();
  // Buffers are allocated only while captureBuffer is empty, so later calls from other groups
  // reuse them; a failed allocation aborts the whole run.
  if (!s.captureBuffer && OV_AllocBuffers() != kOk) std::abort();
  // All six thresholds are overwritten on each call, so whatever an earlier benchmark left there
  // is gone.
  for (int i = 0; i < 6; ++i) s.grayThresholds[i] = kDefaultGrayThresholds[i];
}

int openMirrorA2Panel() {
  panelsim::setTiming(panelsim::Timing::Instant);
  panelsim::reset();
  const int device = panelsim::plug();
  if (!OV_OpenDevice()) std::abort();
  SessionState& s = session();
  s.transferState = kTransferRun;
  s.disp_mode = 3;
  s.cap_mode = kCapPrimary;
  s.grayMode = kGrayA2;
  s.mainScreenForceMode = kForceNormal;
  return device;
}

namespace {

// Used as the "min" statistic over a benchmark's repetitions.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

void measured(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest); }
