#pragma once

#include "platform/platform.h"
#include "platform/posix/png_decoder.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_displays.h"
#include "platform/sim/sim_file_system.h"
#include "platform/sim/sim_registry.h"
#include "platform/sim/sim_screen.h"
#include "platform/sim/sim_setup_services.h"
#include "platform/sim/sim_synthetic_input.h"
#include "platform/sim/sim_system_info.h"
#include "platform/sim/sim_timed_message_box.h"
#include "platform/sim/sim_threads.h"
#include "platform/sim/sim_user_interface.h"
#include "platform/sim/sim_window_system.h"

// The whole simulated platform; installs itself for its lifetime.
class SimPlatform {
 public:
  SimPlatform();
  ~SimPlatform();
  SimPlatform(const SimPlatform&) = delete;
  SimPlatform& operator=(const SimPlatform&) = delete;

  SimClock clock;
  SimFileSystem files;
  SimSystemInfo system;
  SimUserInterface ui;
  PngDecoder images;
  SimDisplays displays;
  SimScreen screen{displays};
  SimRegistry registry;
  // Not offered: a test offers it to the start-up (ui.offerTimedMessageBox) or
  // points session().messageBoxTimeout at it.
  SimTimedMessageBox timedBox;
  // The event loop waits on the virtual clock.
  SimWindowSystem windows{clock, [this](std::uint32_t ms) { clock.advance(ms); }};
  SimThreads threads;
  SimSetupServices setup{registry, displays};
  SimSyntheticInput input;

 private:
  Platform ports_;
};
