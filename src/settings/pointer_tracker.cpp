/*
 * Runs the pointer-sampling loop on a thread owned by PointerTracker, which stops it through a
 * shared atomic flag.
 */
#include "settings/pointer_tracker.h"

#include <cstdlib>
#include <string>

#include "log/log.h"
#include "platform/platform.h"

namespace {

constexpr std::uint32_t kSampleMs = 300;
constexpr int kFastMoveX = 100;
constexpr int kFastMoveY = 50;

}  // namespace

void MyThreadProc(const std::atomic<bool>& stop) {
  static const std::string kMark(102, '8');
  Platform& p = platform();
  while (!stop) {
    const Point before = p.screen->cursorPosition();
    p.clock->sleepMs(kSampleMs);
    // The flag is checked again after the sleep, so stop() waits at most about one 300 ms sample.
    if (stop) return;
    const Point after = p.screen->cursorPosition();
    if (std::abs(after.x - before.x) >= kFastMoveX || std::abs(after.y - before.y) >= kFastMoveY) {
      // The system draws its ring when Ctrl is pressed alone.
      p.input->sendKey(kVkControl, false);
      p.input->sendKey(kVkControl, true);
      LogError("%s:%s\n", "MyThreadProc", kMark.c_str());
    }
  }
}

ThreadHandle PointerTracker::start() {
  stop();
  stop_ = false;
  // The lambda holds this, so the tracker must stay alive until the thread ends; the destructor's
  // stop() joins it.
  thread_ = platform().threads->start([this] { MyThreadProc(stop_); });
  return thread_;
}

void PointerTracker::stop() {
  if (thread_ == 0) return;
  stop_ = true;
  platform().threads->join(thread_);
  thread_ = 0;
}
