#pragma once

// Starting the program's background threads.

#include <functional>

#include "common/handles.h"

class Threads {
 public:
  virtual ~Threads() = default;
  // Starts `body` at normal priority with the default stack, running at once;
  // 0 when it cannot be started.
  virtual ThreadHandle start(std::function<void()> body) = 0;
  // Waits until the thread's body has returned and releases the handle.
  virtual void join(ThreadHandle thread) = 0;
};
