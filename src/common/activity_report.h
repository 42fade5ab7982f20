#pragma once

// Activity for the transfer worker: user input seen by the window thread or
// an event of the panel. A report makes the worker's next pass active and
// ends the rest that follows an idle pass early.

#include <cstdint>

// Sets `activityFlag`, resets `idleCounter` and wakes a resting worker.
void ReportActivity();

// Worker, at the start of a pass: reports before this point have been seen.
void BeginActivityWatch();

// Worker, after an idle pass: rests up to `ms` on the platform clock, less
// when a report arrives after BeginActivityWatch.
void RestUntilActivity(std::uint32_t ms);
