#include "platform/sim/sim_platform.h"

SimPlatform::SimPlatform()
    : ports_{&clock, &files, &system, &ui, &images, &displays, &screen, &registry} {
  installPlatform(&ports_);
}

SimPlatform::~SimPlatform() { installPlatform(nullptr); }
