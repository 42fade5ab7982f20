#pragma once

// X keysyms and the Windows virtual-key codes the core speaks in, both ways.
// Left and right modifiers have keys of their own (as low-level hooks report
// them); the side-less modifier codes map to the left key.

#include <xcb/xcb.h>

#include <cstdint>

// The virtual key of the keysym; 0 when it has none.
std::uint32_t virtualKeyOfKeysym(xcb_keysym_t keysym);
// The keysym that types the virtual key; 0 (NoSymbol) when none does.
xcb_keysym_t keysymOfVirtualKey(std::uint32_t virtualKey);
