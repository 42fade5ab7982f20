#include "bench_session.h"

#include <cstdlib>

#include "common/session_state.h"
#include "device/buffers.h"

void prepareBenchSession() {
  SessionState& s = session();
  if (!s.captureBuffer && OV_AllocBuffers() != kOk) std::abort();
  for (int i = 0; i < 6; ++i) s.grayThresholds[i] = kDefaultGrayThresholds[i];
}
