// kelvaro: the host program on a Linux X11 desktop. The application object
// runs the main window; when it returns, the program ends. The one option,
// --install-udev-rule, is run as root once to give the user the panel.

#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/veldspan_app.h"
#include "install/install_marker.h"
#include "install/installation.h"
#include "platform/x11/udev_rule_installer.h"
#include "platform/x11/x11_platform.h"
#include "platform/x11/xcb_connection.h"

namespace {

constexpr const char* kInstallUdevRule = "--install-udev-rule";

int installUdevRule() {
  const UdevRuleOutcome out = InstallUdevRule("", ::geteuid() == 0, reloadUdevRules);
  std::fprintf(out.ok ? stdout : stderr, "%s\n", out.message.c_str());
  return out.ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], kInstallUdevRule) == 0) return installUdevRule();
  if (argc > 1) {
    std::fprintf(stderr, "kelvaro: unknown option %s (the one option is %s, as root)\n", argv[1],
                 kInstallUdevRule);
    return 2;
  }
  // Qt ends the process without a word it can be asked for when no display
  // answers; the backend's own connection says which display failed.
  if (XcbConnection probe; !probe.ok()) {
    std::fprintf(stderr, "kelvaro: %s\n", probe.error().c_str());
    return 1;
  }
  // The windows belong on the X display whose screen is captured.
  setenv("QT_QPA_PLATFORM", "xcb", 0);
  QApplication qt(argc, argv);
  X11Platform platform;
  if (!platform.ok()) {
    std::fprintf(stderr, "kelvaro: %s\n", platform.error().c_str());
    return 1;
  }
  SetInstallRoutine(OV_checkPanelAccess);
  if (InstallMarkerPresent()) WarnWhenPanelAccessRefused();
  CVeldspanApp app;
  app.InitInstance();
  return 0;
}
