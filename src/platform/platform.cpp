/*
 * Holds the one installed Platform; platform() aborts with a message when none is installed.
 */
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace {
Platform* installed = nullptr;
}

void installPlatform(Platform* p) { installed = p; }

Platform& platform() {
  if (!installed) {
    std::fputs("no platform installed\n", stderr);
    std::abort();
  }
  return *installed;
}
