/*
 * Snapshots the session thresholds, taking slots 0-3 as the A5 points and slot 5 as black/white.
 */
#include "imaging/gray_levels.h"

#include "common/session_state.h"

GrayThresholds readGrayThresholds() {
  const auto& t = session().grayThresholds;
  const auto at = [&t](int i) { return t[i].load(std::memory_order_relaxed); };
  return {{at(0), at(1), at(2), at(3)}, at(5)};
}
