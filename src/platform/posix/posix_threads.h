#pragma once

#include <mutex>
#include <thread>
#include <vector>

#include "platform/threads.h"

// Real threads. The program does not wait for its threads, but a process must
// not tear down its statics under a running one: they are joined when this
// object goes, at the very end of the program, or before.
class PosixThreads : public Threads {
 public:
  ~PosixThreads() override { joinAll(); }
  ThreadHandle start(std::function<void()> body) override;
  void join(ThreadHandle thread) override;
  // Waits for every thread started to return.
  void joinAll();

 private:
  std::mutex mutex_;
  std::vector<std::thread> threads_;  // handle n is threads_[n - 1]
};
