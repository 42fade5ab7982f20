#pragma once

#include "platform/screen.h"

// The extension capture's pointer: a 32 x 32 monochrome arrow, tip at the
// top-left pixel, black outline, white body. Built once; nothing to release.
const CursorImage& OV_CreateArrowCursor();
