#pragma once

#include <cstdint>

// Opaque platform handles as the core sees them; 0 means none.
using WindowHandle = std::uintptr_t;
using HookHandle = std::uintptr_t;
using ThreadHandle = std::uintptr_t;
