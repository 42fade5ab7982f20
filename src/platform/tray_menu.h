#pragma once

// The notification-area icon and the popup menu it opens.

#include <cstdint>
#include <string>
#include <vector>

#include "common/handles.h"

struct TrayIcon {
  static constexpr std::uint32_t kFlagMessage = 0x1;
  static constexpr std::uint32_t kFlagIcon = 0x2;
  static constexpr std::uint32_t kFlagTip = 0x4;
  static constexpr std::size_t kMaxTip = 128;  // characters, with the terminator

  WindowHandle owner = 0;
  std::uint32_t id = 0;
  std::uint32_t flags = 0;
  std::uint32_t callbackMessage = 0;  // sent with wParam = id, lParam = mouse message
  int iconResource = 0;
  std::string tip;
};

struct MenuItem {
  int command = 0;
  std::string text;
  bool checked = false;
  bool enabled = true;  // a disabled item is shown greyed and cannot be chosen

  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// A popup menu in the order its items are shown; no separators.
using PopupMenu = std::vector<MenuItem>;
