#pragma once

// The simulated user's half minute with the program, scheduled on the window
// system's event loop: typing and pointer movement on the mirrored desktop
// with a hotkey and a window switch, the extension desktop, the panel pulled
// out and plugged back, the mirror again (the clear-blur timer ticks), a quiet
// spell in which the panel goes idle, a photo of the panel, and the exit.

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/sim/sim_window_system.h"
#include "simworld/demo_desktop.h"

class DemoStory {
 public:
  // `photo` is where the panel's picture is written just before the exit.
  DemoStory(SimWindowSystem& windows, DemoDesktop& desktop, Clock& clock, std::string photo);

  // Schedules everything from now on; the panel is plugged in as device `panel`.
  void schedule(int panel);
  // True once the user has asked the program to exit through its tray icon.
  bool finished() const { return finished_; }
  // Why the story stopped early; empty when it did not.
  const std::string& stoppedBecause() const { return stoppedBecause_; }

 private:
  void at(std::uint32_t ms, SimWindowSystem::Event event);
  void say(std::uint32_t ms, const char* line);
  // The user needs the program in the tray; without it the story stops.
  void expectInTray(std::uint32_t ms);
  void chooseFromTray(std::uint32_t ms, int command);
  // Right-clicks the tray icon and picks `command`; false (and the story
  // stops) when there is no icon to click.
  bool choose(int command);
  void stop(const std::string& reason);
  void activity(std::uint32_t fromMs, std::uint32_t toMs, bool onExtension);
  void hotPlug(std::uint32_t unplugMs, std::uint32_t plugMs);
  void takePhoto();

  SimWindowSystem& windows_;
  DemoDesktop& desktop_;
  Clock& clock_;
  std::string photo_;
  std::uint64_t startMs_ = 0;
  int panel_ = 0;
  int typed_ = 0;
  bool finished_ = false;
  std::string stoppedBecause_;
};
