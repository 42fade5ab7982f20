#pragma once

#include "platform/screen.h"

// Draws the cursor with its top-left corner at (left, top), clipped to the
// bitmap, by the platform's rules: monochrome pixels become
// (screen AND mask) XOR xor-bit; colour pixels without alpha
// (screen AND mask) XOR colour; colour pixels with alpha blend over the screen
// by their alpha, the mask unused.
void drawCursor(const BitmapPixels& target, const CursorImage& cursor, int left, int top);
