#pragma once

#include <mutex>
#include <vector>

#include "platform/threads.h"

// Threads of the system (CreateThread). The program does not wait for its
// threads, but the process must not tear down its statics under a running one:
// those never joined are waited for when this object goes, or before.
class Win32Threads : public Threads {
 public:
  ~Win32Threads() override { joinAll(); }
  ThreadHandle start(std::function<void()> body) override;
  void join(ThreadHandle thread) override;
  // Waits for every thread started and not yet joined to return.
  void joinAll();

 private:
  std::mutex mutex_;
  std::vector<void*> running_;  // thread handles not yet joined
};
