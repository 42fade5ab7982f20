#pragma once

#include <functional>
#include <vector>

#include "platform/threads.h"

// Keeps every thread body instead of running it, so that a test steps the
// work itself and nothing runs beside it.
class SimThreads : public Threads {
 public:
  ThreadHandle start(std::function<void()> body) override;
  // A body never run counts as returned.
  void join(ThreadHandle thread) override { joined_.push_back(thread); }
  std::size_t started() const { return bodies_.size(); }
  const std::vector<ThreadHandle>& joined() const { return joined_; }

 private:
  std::vector<std::function<void()>> bodies_;
  std::vector<ThreadHandle> joined_;
};
