#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/wayland/capture_method.h"
#include "platform/x11/desktop_events.h"
#include "platform/x11/user_state_files.h"

class QtUserInterface;
class QtWindowSystem;

// The real platform on a Linux Wayland desktop: the outputs and the screen
// of the compositor (the portal's screen cast, or screencopy), windows
// through Qt on Wayland (a QApplication must exist first), and what it shares
// with the X11 desktop: udev and logind events, settings and the program's
// files under the user's directories. Installs itself for its lifetime.
class WaylandPlatform {
 public:
  WaylandPlatform();
  ~WaylandPlatform();
  WaylandPlatform(const WaylandPlatform&) = delete;
  WaylandPlatform& operator=(const WaylandPlatform&) = delete;

  // False when a part could not reach what it needs; error() then says why.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  CaptureMethod captureMethod() const { return method_; }
  // How the desktop's input is seen, for the log.
  const std::string& inputNote() const { return inputNote_; }
  // Whether the hotkey goes through the desktop portal's global shortcuts.
  bool shortcutsOffered() const { return shortcutsOffered_; }
  // How the extension display is made, or why it cannot be, for the log.
  const std::string& extensionNote() const { return extensionNote_; }

  Platform& ports() { return ports_; }
  QtWindowSystem& windowSystem() { return *windows_; }

 private:
  std::string error_;
  CaptureMethod method_ = CaptureMethod::None;
  std::string inputNote_;
  std::string extensionNote_;
  bool shortcutsOffered_ = false;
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
  std::unique_ptr<QtUserInterface> ui_;
  std::unique_ptr<QtWindowSystem> windows_;
  std::unique_ptr<SyntheticInput> input_;
  std::unique_ptr<Threads> threads_;  // last: the threads go before the ports they use
  Platform ports_;
};
