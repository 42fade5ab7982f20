#pragma once

// Pictures of real windows, for a person to look at.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct WindowPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // rows top-down, red, green, blue
};

// What the window shows now, frame and caption included.
WindowPicture captureWindow(HWND window);
// Writes the picture as a PNG file; false when it could not be written.
bool writePng(const WindowPicture& picture, const std::string& path);
