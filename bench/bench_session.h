#pragma once

#include <benchmark/benchmark.h>

// Allocates the session buffers once for the whole benchmark run and sets the
// default gray thresholds; every benchmark group calls it before it measures.
void prepareBenchSession();

// Plugs an emulated panel on instant timing (the host's own time, not the
// panel's) and opens it, the worker running in mirror 1600 x 1200, A2, the
// normal fit; returns the panel's device.
int openMirrorA2Panel();

// Targets are ratios of best repetitions to the floor, so every benchmark
// reports its minimum, in microseconds.
void measured(benchmark::internal::Benchmark* b);
