#pragma once

#include <benchmark/benchmark.h>

// Allocates the session buffers once for the whole benchmark run and sets the
// default gray thresholds; every benchmark group calls it before it measures.
void prepareBenchSession();

// Targets are ratios of best repetitions to the floor, so every benchmark
// reports its minimum, in microseconds.
void measured(benchmark::internal::Benchmark* b);
