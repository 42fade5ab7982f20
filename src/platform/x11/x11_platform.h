#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/x11/desktop_events.h"
#include "platform/x11/user_state_files.h"

class QtUserInterface;
class QtWindowSystem;

// The real platform on a Linux X11 desktop: the screen, displays and input of
// the X server, windows through Qt (a QApplication must exist first), udev and
// logind events, settings and the program's files under the user's
// directories, the record of the display layout it found in the user's state
// folder. Installs itself for its lifetime.
// The running program's own files: installed, or beside the executable.
std::unique_ptr<UserStateFiles> programFiles();

class X11Platform {
 public:
  X11Platform();
  ~X11Platform();
  X11Platform(const X11Platform&) = delete;
  X11Platform& operator=(const X11Platform&) = delete;

  // False when a part could not reach what it needs; error() then says why.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  Platform& ports() { return ports_; }
  QtWindowSystem& windowSystem() { return *windows_; }

 private:
  std::string error_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<UserStateFiles> files_;
  std::unique_ptr<SystemInfo> system_;
  std::unique_ptr<ImageDecoder> images_;
  std::unique_ptr<DisplaySettings> displays_;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<Registry> registry_;
  std::unique_ptr<SetupServices> setup_;
  std::unique_ptr<RawInput> rawInput_;
  std::unique_ptr<DeviceMonitor> deviceMonitor_;
  std::unique_ptr<PowerMonitor> powerMonitor_;
  std::unique_ptr<EventSource> layoutEvents_;
  std::unique_ptr<QtUserInterface> ui_;
  std::unique_ptr<QtWindowSystem> windows_;
  std::unique_ptr<SyntheticInput> input_;
  std::unique_ptr<Threads> threads_;  // last: the threads go before the ports they use
  Platform ports_;
};
