#pragma once

#include <memory>

#include "platform/platform.h"

// The real platform on Windows: every port over the plain Win32 calls, the
// windows with the resources of the running program. Installs itself for its
// lifetime.
class Win32Platform {
 public:
  Win32Platform();
  ~Win32Platform();
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  Platform& ports() { return ports_; }

 private:
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<FileSystem> files_;
  std::unique_ptr<SystemInfo> system_;
  std::unique_ptr<ImageDecoder> images_;
  std::unique_ptr<DisplaySettings> displays_;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<Registry> registry_;
  std::unique_ptr<SetupServices> setup_;
  std::unique_ptr<UserInterface> ui_;
  std::unique_ptr<WindowSystem> windows_;
  std::unique_ptr<SyntheticInput> input_;
  std::unique_ptr<Threads> threads_;  // last: the threads go before the ports they use
  Platform ports_;
};
