#pragma once

#include <functional>

#include "platform/tray_menu.h"

struct TrayMenuState {
  int capMode = 0;
  int dispMode = 0;
  int forceMode = 0;
  // Why no extension mode can be had; empty where it can.
  std::string extensionUnavailable;
};

// Whether the primary display offers a mode of width x height.
using ModeAvailable = std::function<bool(int width, int height)>;

// The tray icon's popup menu for the current modes: the mirror items where the
// primary display offers their size (or where they are in effect), the four
// extension items unless the extension mode has no valid size (greyed, with
// a greyed line of the reason, where no extension mode can be had), then
// mirror settings, settings and exit. `available` is asked only where a rule needs it.
PopupMenu BuildTrayMenu(const TrayMenuState& state, const ModeAvailable& available);
