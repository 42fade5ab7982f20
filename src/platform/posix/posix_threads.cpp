/*
 * Handles are 1-based indexes into a vector that only grows. The mutex guards the vector, but
 * joins happen outside it.
 */
#include "platform/posix/posix_threads.h"

void PosixThreads::joinAll() {
  std::vector<std::thread> all;
  {
    std::lock_guard lock(mutex_);
    // Moved-out slots stay behind as non-joinable threads, so handles stay valid and a second join
    // does nothing.
    for (std::thread& t : threads_) all.push_back(std::move(t));
  }
  for (std::thread& t : all) {
    if (t.joinable()) t.join();
  }
}

ThreadHandle PosixThreads::start(std::function<void()> body) {
  std::lock_guard lock(mutex_);
  threads_.emplace_back(std::move(body));
  return threads_.size();
}

void PosixThreads::join(ThreadHandle thread) {
  std::thread joining;
  {
    std::lock_guard lock(mutex_);
    // Handle 0, or one beyond the vector, is ignored.
    if (thread == 0 || thread > threads_.size()) return;
    joining = std::move(threads_[thread - 1]);
  }
  if (joining.joinable()) joining.join();
}
