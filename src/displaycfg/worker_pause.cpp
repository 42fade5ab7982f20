#include "displaycfg/worker_pause.h"

#include "common/session_state.h"
#include "common/transfer_gate.h"

namespace {
// Pause before the display configuration changes.
constexpr std::uint32_t kWorkerSettleMs = 20;
}  // namespace

void PauseTransferWorker() { transferGate().hold(kTransferPause, kWorkerSettleMs); }

void ResumeTransferWorker() { transferGate().release(); }
