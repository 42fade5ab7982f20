#pragma once

#include "options.h"

// Each returns the process exit status: 0 done, 1 failed (after one line on
// standard error), 2 the command line was wrong.
int runConvert(const Options& o, bool preview);
int runShow(const Options& o);
int runStatus(const Options& o);
int runStore(const Options& o, int index);

int fail(const std::string& message);
int usageError(const std::string& message);
