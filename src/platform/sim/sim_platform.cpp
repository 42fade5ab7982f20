#include "platform/sim/sim_platform.h"

SimPlatform::SimPlatform() : ports_{&clock, &files, &system, &ui, &images, &windows, &threads} { installPlatform(&ports_); }

SimPlatform::~SimPlatform() { installPlatform(nullptr); }
