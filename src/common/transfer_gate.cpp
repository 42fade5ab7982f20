/*
 * Serializes worker passes with the threads that pause or stop the worker. The worker brackets
 * each pass with beginPass and endPass, and pausers call hold and then release. One mutex guards
 * transferState changes, the in-pass flag and the queued notices.
 */
#include "common/transfer_gate.h"

#include "common/session_state.h"
#include "platform/platform.h"

TransferGate::Entry TransferGate::beginPass() {
  std::lock_guard lock(mutex_);
  switch (session().transferState.load()) {
    case kTransferPause:
    case kTransferNotStarted:
      return Entry::Paused;
    case kTransferStop:
      return Entry::Stop;
    default:
      inPass_ = true;
      return Entry::Run;
  }
}

void TransferGate::endPass() {
  std::vector<std::function<void()>> notices;
  {
    std::lock_guard lock(mutex_);
    inPass_ = false;
    // The notices are taken under the lock but run after it is released, so a notice that calls
    // hold or afterPass finds the mutex free and no pass marked.
    notices.swap(notices_);
  }
  passEnded_.notify_all();
  for (const auto& notice : notices) notice();
}

void TransferGate::afterPass(std::function<void()> notice) {
  {
    std::lock_guard lock(mutex_);
    if (inPass_) {
      notices_.push_back(std::move(notice));
      return;
    }
  }
  notice();
}

void TransferGate::hold(int state, std::uint32_t settleMs) {
  {
    std::unique_lock lock(mutex_);
    session().transferState = state;
    passEnded_.wait(lock, [this] { return !inPass_; });
  }
  platform().clock->sleepMs(settleMs);
}

void TransferGate::release() {
  std::lock_guard lock(mutex_);
  session().transferState = kTransferRun;
}

TransferGate& transferGate() {
  static TransferGate gate;
  return gate;
}
