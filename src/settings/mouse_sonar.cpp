/*
 * Switches the system's pointer ring, noting the user's setting in usersMouseSonar before the
 * first switch; a value below 0 means nothing is noted, and then restore does nothing.
 */
#include "settings/mouse_sonar.h"

#include "common/session_state.h"
#include "platform/platform.h"

bool switchMouseSonar(bool on) {
  WindowSystem& windows = *platform().windows;
  SessionState& s = session();
  if (s.usersMouseSonar < 0) {
    bool users = false;
    if (!windows.getMouseSonar(users)) return false;
    s.usersMouseSonar = users ? 1 : 0;
  }
  return windows.setMouseSonar(on);
}

void restoreMouseSonar() {
  SessionState& s = session();
  if (s.usersMouseSonar < 0) return;
  platform().windows->setMouseSonar(s.usersMouseSonar == 1);
  s.usersMouseSonar = -1;
}
