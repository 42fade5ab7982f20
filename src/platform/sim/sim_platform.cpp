#include "platform/sim/sim_platform.h"

SimPlatform::SimPlatform()
    : ports_{&clock,    &files,    &system,  &ui,      &images,
             &displays, &screen,   &registry, &windows, &threads, &setup, &input} {
  installPlatform(&ports_);
  // Mouse input moves the pointer that screen copies draw.
  windows.pointerMoved = [this](int x, int y) { screen.setCursorPosition(x, y); };
}

SimPlatform::~SimPlatform() { installPlatform(nullptr); }
