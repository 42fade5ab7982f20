#pragma once

#include <memory>
#include <string>

#include "platform/wayland/frame_source.h"

class ScreencastSource;

// The extension display as a virtual monitor of the desktop portal's screen
// cast (GNOME, KDE): a cast of the virtual source type makes a monitor of the
// size its stream asks for, kept while the cast runs, and the cast's frames
// are the capture of that monitor. Closing the cast takes the monitor away:
// on detach, at the end, and before a change of size, which makes a new one.
// One thread at a time.
class PortalVirtualMonitor {
 public:
  // The portal's restore token is kept under `stateDirectory` (none where empty).
  explicit PortalVirtualMonitor(std::string stateDirectory);
  ~PortalVirtualMonitor();
  PortalVirtualMonitor(const PortalVirtualMonitor&) = delete;
  PortalVirtualMonitor& operator=(const PortalVirtualMonitor&) = delete;

  // Whether the session's portal offers virtual monitors.
  static bool offered();

  // Has a monitor of this size on the desktop, once its first frame came;
  // false with error() saying why.
  bool attach(int width, int height);
  // Closes the cast, which takes the monitor away.
  void detach();
  bool attached() const;
  const std::string& error() const { return error_; }
  // The monitor's frames for the capture, ending when the monitor goes; null
  // when none is attached.
  std::unique_ptr<FrameSource> frames() const;

 private:
  std::string stateDirectory_;
  std::shared_ptr<ScreencastSource> cast_;
  int width_ = 0;
  int height_ = 0;
  std::string error_;
};
