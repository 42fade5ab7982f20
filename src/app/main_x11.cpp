// kelvaro: the host program on a Linux X11 desktop. The application object
// runs the main window; when it returns, the program ends. Of the options,
// --install-udev-rule is run as root once to give the user the panel.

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

// printf format: %s is the rule's path.
constexpr const char* kUsage =
    "usage: kelvaro [--install-udev-rule | --version | --help]\n"
    "\n"
    "Shows the X11 desktop on the Kelvaro e-ink panel. It lives in the tray;\n"
    "the tray icon's menu chooses the mode and ends the program.\n"
    "\n"
    "  --install-udev-rule  as root, once: let the user at the seat open the\n"
    "                       panel (writes %s,\n"
    "                       unless the installed package provides the rule)\n"
    "  --version            print the version and exit\n"
    "  --help               print this help and exit\n"
    "\n"
    "Installed, it reads Start.png and Close.png from its data folder and keeps\n"
    "its settings, log and installation marker in $XDG_STATE_HOME/kelvaro\n"
    "(~/.local/state/kelvaro). See kelvaro(1).\n";

int installUdevRule() {
  const UdevRuleOutcome out = InstallUdevRule("", ::geteuid() == 0, reloadUdevRules);
  std::fprintf(out.ok ? stdout : stderr, "%s\n", out.message.c_str());
  return out.ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], kInstallUdevRule) == 0) return installUdevRule();
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("kelvaro " KELVARO_VERSION);
    return 0;
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf(kUsage, kUdevRulePath);
    return 0;
  }
  if (argc > 1) {
    std::fprintf(stderr, "kelvaro: unknown option %s (see kelvaro --help)\n", argv[1]);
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
