#pragma once

// Allocates the session buffers once for the whole benchmark run and sets the
// default gray thresholds; every benchmark group calls it before it measures.
void prepareBenchSession();
