#pragma once

// The platform of the simulated world on the wall clock: real time, files,
// threads and PNG decoding; simulated displays, screen, registry and windows,
// whose event loop waits in real time for what the world has scheduled.
// Installs itself for its lifetime.

#include <mutex>

#include "platform/platform.h"
#include "platform/posix/console_ui.h"
#include "platform/posix/png_decoder.h"
#include "platform/posix/posix_threads.h"
#include "platform/posix/real_clock.h"
#include "platform/posix/real_files.h"
#include "platform/sim/sim_displays.h"
#include "platform/sim/sim_registry.h"
#include "platform/sim/sim_screen.h"
#include "platform/sim/sim_setup_services.h"
#include "platform/sim/sim_synthetic_input.h"
#include "platform/sim/sim_system_info.h"
#include "platform/sim/sim_window_system.h"
#include "simworld/serialized_desktop.h"

class RealTimeSimPlatform {
 public:
  RealTimeSimPlatform();
  // Waits for the program's threads first: they use the platform to the end.
  ~RealTimeSimPlatform();
  RealTimeSimPlatform(const RealTimeSimPlatform&) = delete;
  RealTimeSimPlatform& operator=(const RealTimeSimPlatform&) = delete;

  // Taken by every use of the displays and the screen.
  std::mutex desktopLock;
  RealClock clock;
  RealFiles files;
  SimSystemInfo system;
  ConsoleUi ui;
  PngDecoder images;
  SimDisplays displays;
  SimScreen screen{displays};
  SerializedDisplays serializedDisplays{displays, desktopLock};
  SerializedScreen serializedScreen{screen, desktopLock};
  SimRegistry registry;
  SimWindowSystem windows{clock, [this](std::uint32_t ms) { clock.sleepMs(ms); }};
  PosixThreads threads;
  SimSetupServices setup{registry, displays};
  SimSyntheticInput input;

 private:
  Platform ports_;
};
