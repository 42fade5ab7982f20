#pragma once

// A property a fuzz target holds to. A broken one prints where and aborts, which
// libFuzzer keeps as a crash input and a replay reports as a failed test.

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void fuzzCheckFailed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what);
  std::abort();
}

#define FUZZ_CHECK(condition) \
  ((condition) ? void(0) : fuzzCheckFailed(#condition, __FILE__, __LINE__))
