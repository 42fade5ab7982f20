#pragma once

#include <string>

// A user's XDG base directory: $`variable` when it holds an absolute path (a
// relative one is ignored), else $HOME/`underHome`; empty without either.
std::string xdgBaseDirectory(const char* variable, const char* underHome);
