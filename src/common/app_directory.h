#pragma once

#include <string>

// The running executable's directory: its full path up to, not including, the
// last separator; empty when there is none.
std::string GetAppDirectory();

// GetAppDirectory() + separator + name: where every file of the program lives.
std::string AppFilePath(const std::string& name);
