/*
 * Each body is stored unrun; its handle is its one-based position.
 */
#include "platform/sim/sim_threads.h"

ThreadHandle SimThreads::start(std::function<void()> body) {
  bodies_.push_back(std::move(body));
  return bodies_.size();
}
