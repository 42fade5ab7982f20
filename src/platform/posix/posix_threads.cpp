#include "platform/posix/posix_threads.h"

void PosixThreads::joinAll() {
  for (std::thread& t : threads_) {
    if (t.joinable()) t.join();
  }
}

ThreadHandle PosixThreads::start(std::function<void()> body) {
  threads_.emplace_back(std::move(body));
  return threads_.size();
}
