/*
 * Builds the wall-clock sim platform: gathers its parts into one Platform, gives the simulated
 * screen an arrow cursor and installs the platform until destruction.
 */
#include "simworld/realtime_platform.h"

#include "capture/arrow_cursor.h"

RealTimeSimPlatform::RealTimeSimPlatform()
    : ports_{&clock,
             &files,
             &system,
             &ui,
             &images,
             &serializedDisplays,
             &serializedScreen,
             &registry,
             &windows,
             &threads,
             &setup,
             &input} {
  screen.setCursor(OV_CreateArrowCursor());
  // The window system reports pointer moves while other threads read the screen, so the cursor is
  // moved under the same desktop lock.
  windows.pointerMoved = [this](int x, int y) {
    std::lock_guard g(desktopLock);
    screen.setCursorPosition(x, y);
  };
  installPlatform(&ports_);
}

RealTimeSimPlatform::~RealTimeSimPlatform() {
  threads.joinAll();
  installPlatform(nullptr);
}
