#pragma once

// The driver's trace lines, sent through the engine's debug print.
#include "ddi/base_types.h"

void VDispTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline void VDispTraceText(const char* text) { VDispTrace("%s", text); }
inline void VDispTraceCalled(const char* name) { VDispTrace("Called function %s", name); }
inline void VDispTraceFailure(LONG status) { VDispTrace("RT_FAILURE rc(%#x)", status); }
