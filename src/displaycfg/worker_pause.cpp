#include "displaycfg/worker_pause.h"

#include "common/session_state.h"
#include "platform/platform.h"

namespace {
// Long enough for the worker to finish the frame it is sending.
constexpr std::uint32_t kWorkerSettleMs = 20;
}  // namespace

void PauseTransferWorker() {
  session().transferState = kTransferPause;
  platform().clock->sleepMs(kWorkerSettleMs);
}

void ResumeTransferWorker() { session().transferState = kTransferRun; }
