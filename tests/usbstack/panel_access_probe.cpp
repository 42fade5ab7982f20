// The first start's access check on its own: asks libusb-0.1 whether this
// user may use the panel and says what the program would tell the user.
// Exits 0 when the panel may be used, 1 when not.

#include "install/installation.h"
#include "platform/posix/posix_platform.h"

int main() {
  PosixPlatform platform;
  return OV_checkPanelAccess() == kOk ? 0 : 1;
}
