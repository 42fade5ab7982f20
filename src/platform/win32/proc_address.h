#pragma once

#include <windows.h>

// An entry of a loaded library as the function type the caller knows it by;
// nullptr when the library has none of that name.
template <typename Function>
Function procAddress(HMODULE library, const char* name) {
  // Through the generic function type, which any function pointer converts to.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}
