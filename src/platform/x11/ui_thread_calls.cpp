#include "platform/x11/ui_thread_calls.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <mutex>

struct UiThreadCalls::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  bool closed = false;
};

namespace {

// One call posted to the UI thread, guarded by the shared mutex. `body` lives
// in the caller's frame: it is cleared before the caller leaves, so a posted
// call delivered late finds nothing to run.
struct PostedCall {
  enum class Stage { Posted, Running, Ran };
  const std::function<void()>* body;
  Stage stage = Stage::Posted;
};

}  // namespace

UiThreadCalls::UiThreadCalls() : shared_(std::make_shared<Shared>()) {}

void UiThreadCalls::run(const std::function<void()>& call) {
  QCoreApplication* app = QCoreApplication::instance();
  if (QThread::currentThread() == app->thread()) {
    call();
    return;
  }
  auto posted = std::make_shared<PostedCall>(PostedCall{&call});
  std::unique_lock lock(shared_->mutex);
  if (shared_->closed) return;
  QMetaObject::invokeMethod(app, [shared = shared_, posted] {
    const std::function<void()>* body = nullptr;
    {
      std::lock_guard hold(shared->mutex);
      if (shared->closed || !posted->body) return;
      body = posted->body;
      posted->stage = PostedCall::Stage::Running;
    }
    (*body)();
    std::lock_guard hold(shared->mutex);
    posted->stage = PostedCall::Stage::Ran;
    shared->changed.notify_all();
  }, Qt::QueuedConnection);
  // A call the UI thread has started is waited for: it closes only after its loop.
  shared_->changed.wait(lock, [&] {
    return posted->stage == PostedCall::Stage::Ran ||
           (posted->stage == PostedCall::Stage::Posted && shared_->closed);
  });
  posted->body = nullptr;
}

void UiThreadCalls::close() {
  std::lock_guard lock(shared_->mutex);
  shared_->closed = true;
  shared_->changed.notify_all();
}
