#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// A borderless, topmost window at the screen's top-left corner that paints a
// known picture: pixel (x, y) from the top-left is colourAt(x, y).
class KnownWindow {
 public:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;

  // 0x00RRGGBB of pixel (x, y): every row, column and channel differ.
  static std::uint32_t colourAt(int x, int y) {
    return (static_cast<std::uint32_t>(x * 4) << 16) | (static_cast<std::uint32_t>(y * 5) << 8) |
           static_cast<std::uint32_t>(0x80 + (x ^ y));
  }

  KnownWindow();
  ~KnownWindow();
  KnownWindow(const KnownWindow&) = delete;
  KnownWindow& operator=(const KnownWindow&) = delete;

  HWND handle() const { return window_; }
  // Handles the window's messages until it has painted.
  void waitPainted();

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  HWND window_ = nullptr;
  bool painted_ = false;
};
