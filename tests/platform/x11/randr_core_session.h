#pragma once

// The core's display-mode switches over a real X server's RandR, the rest of
// the platform simulated: the session as start-up leaves it, with a panel
// open and the primary's start-up mode recorded.

#include "common/session_state.h"
#include "displaycfg/display_mode_control.h"
#include "platform/platform.h"
#include "platform/x11/randr_displays.h"
#include "support/sim_session.h"

class RandrCoreSession {
 public:
  explicit RandrCoreSession(const char* displayName = nullptr) : displays(displayName) {
    ports_.displays = &displays;
    installPlatform(&ports_);
    SessionState& s = session();
    static char panel;
    s.ov_usb_client = reinterpret_cast<usb_dev_handle*>(&panel);
    s.curScreenWidth = 800;
    s.curScreenHeight = 600;
    const ScreenSize primary = displays.primarySize();
    s.mainScreenOrigMode.fields = DisplayMode::kBitsPerPel | DisplayMode::kPelsWidth | DisplayMode::kPelsHeight;
    s.mainScreenOrigMode.bitsPerPel = 32;
    s.mainScreenOrigMode.pelsWidth = static_cast<std::uint32_t>(primary.width);
    s.mainScreenOrigMode.pelsHeight = static_cast<std::uint32_t>(primary.height);
    s.mainScreenModeSaved = 1;
  }
  ~RandrCoreSession() { installPlatform(&original_); }
  RandrCoreSession(const RandrCoreSession&) = delete;
  RandrCoreSession& operator=(const RandrCoreSession&) = delete;

  // What the program's exit does to the desktop: the extension display goes,
  // and the primary gets back a size the program gave it.
  void quit() {
    OV_DisableMonitor();
    if (session().mainScreenModeSaved == 1 && session().mainScreenChanged == 1) OV_RestoreMainScreenRes();
  }

  SimSession sim;

 private:
  Platform original_ = platform();
  Platform ports_ = platform();

 public:
  RandrDisplays displays;
};
