#pragma once

#include <functional>
#include <vector>

#include "platform/threads.h"

// Keeps every thread body instead of running it, so that a test steps the
// work itself and nothing runs beside it.
class SimThreads : public Threads {
 public:
  ThreadHandle start(std::function<void()> body) override;
  std::size_t started() const { return bodies_.size(); }

 private:
  std::vector<std::function<void()>> bodies_;
};
