#pragma once

// What the simulated displays show: on the primary a desktop with an editor
// whose text grows as the user types and a photo, on the virtual display a
// document with a figure that moves. Each is drawn at the display's current
// size, under the desktop lock.

#include <mutex>

#include "platform/sim/sim_displays.h"

class DemoDesktop {
 public:
  DemoDesktop(SimDisplays& displays, std::mutex& lock) : displays_(displays), lock_(lock) {}

  // Repaints both displays with `typed` lines in the editor.
  void paint(int typed);

 private:
  SimDisplays& displays_;
  std::mutex& lock_;
};
