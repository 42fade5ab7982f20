#pragma once

#include <poll.h>

#include <cstdlib>
#include <string>

#include "platform/x11/desktop_events.h"

// Dispatches the source's events, waiting on its descriptor between passes,
// until `done` holds. False when the source stayed quiet this long: the bound
// only ends a failing test, it never decides a passing one.
template <typename Done>
bool pumpUntil(EventSource& source, Done done) {
  constexpr int kQuietLimitMs = 10000;
  for (;;) {
    source.dispatch();
    if (done()) return true;
    pollfd p{source.fd(), POLLIN, 0};
    if (poll(&p, 1, kQuietLimitMs) <= 0) return false;
  }
}

// Runs xdotool with the arguments; true when it succeeded.
inline bool xdotool(const std::string& arguments) {
  return std::system(("xdotool " + arguments).c_str()) == 0;
}
