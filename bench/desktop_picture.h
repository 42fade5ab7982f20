#pragma once

#include <cstdint>

// A picture like a desktop the panel shows: a light page with lines of text, a
// title bar, rules, diagonal strokes and a gradient panel. Drawn `width` x
// `height` pixels into rows `stride` pixels apart from buffer row `firstRow`
// (blue, green, red; rows bottom-up).
void drawDesktopPicture(std::uint8_t* capture, int width, int height, int stride, int firstRow);
