#include "platform/posix/posix_threads.h"

PosixThreads::~PosixThreads() {
  for (std::thread& t : threads_) t.join();
}

ThreadHandle PosixThreads::start(std::function<void()> body) {
  threads_.emplace_back(std::move(body));
  return threads_.size();
}
