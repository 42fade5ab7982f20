#pragma once

// The process-wide platform object: one set of ports, installed once by the
// entry point or by a test fixture.

#include "platform/clock.h"
#include "platform/displays.h"
#include "platform/file_system.h"
#include "platform/image_decoder.h"
#include "platform/registry.h"
#include "platform/screen.h"
#include "platform/setup_services.h"
#include "platform/synthetic_input.h"
#include "platform/system_info.h"
#include "platform/threads.h"
#include "platform/user_interface.h"
#include "platform/window_system.h"

struct Platform {
  Clock* clock = nullptr;
  FileSystem* files = nullptr;
  SystemInfo* system = nullptr;
  UserInterface* ui = nullptr;
  ImageDecoder* images = nullptr;
  DisplaySettings* displays = nullptr;
  Screen* screen = nullptr;
  Registry* registry = nullptr;
  WindowSystem* windows = nullptr;
  Threads* threads = nullptr;
  SetupServices* setup = nullptr;
  SyntheticInput* input = nullptr;
};

// Installs `p` (which must outlive its use); nullptr uninstalls.
void installPlatform(Platform* p);
Platform& platform();
