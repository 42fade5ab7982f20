// kelvaro: the host program on a Linux desktop, over the Wayland backend in a
// Wayland session and the X11 one elsewhere (--x11 forces it, on XWayland).
// The application object runs the main window; when it returns, the program
// ends. Of the options, --install-udev-rule is run as root once to give the
// user the panel; the command options (--clear-ghost, --mode ...) go to the
// copy that runs.
//
// Before the window: one copy per user and display (a second start shows the
// first one's window instead); on X11 the display layout that a killed run
// left is brought back; SIGTERM, SIGINT and SIGHUP run the exit as the
// session's end does. A start that cannot go on says why on stderr, in the
// log and, where there is a display, in a box.

#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/remote_commands.h"
#include "app/veldspan_app.h"
#include "install/install_marker.h"
#include "install/installation.h"
#include "log/log.h"
#include "platform/posix/kernel_system_info.h"
#include "platform/posix/real_clock.h"
#include "platform/wayland/backend_choice.h"
#include "platform/wayland/shortcuts_portal.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_platform.h"
#include "platform/x11/command_client.h"
#include "platform/x11/display_key.h"
#include "platform/x11/exit_signals.h"
#include "platform/x11/layout_record.h"
#include "platform/x11/qt_window_system.h"
#include "platform/x11/single_instance.h"
#include "platform/x11/udev_rule_installer.h"
#include "platform/x11/user_state_files.h"
#include "platform/x11/x11_platform.h"
#include "platform/x11/xcb_connection.h"

namespace {

constexpr const char* kName = "kelvaro";
constexpr const char* kInstallUdevRule = "--install-udev-rule";
constexpr const char* kForceX11 = "--x11";
constexpr const char* kXwaylandWarning =
    "--x11 in a Wayland session: on XWayland only the windows of X11 programs will be seen";
// How long a second start waits for the running copy to answer, and then,
// when it does not (it is ending), for its lock.
constexpr int kAnswerMs = 5000;
constexpr int kEndingCopyMs = 10000;
// The log opens in the main window's start-up; lines from before it wait.
constexpr int kLogRetryMs = 100;
constexpr int kLogAttempts = 100;

// printf format: %s is the rule's path.
constexpr const char* kUsage =
    "usage: kelvaro [--x11 | --install-udev-rule | --version | --help]\n"
    "       kelvaro --clear-ghost | --mode MODE | --settings | --mirror-resolutions | --quit\n"
    "\n"
    "Shows the desktop (Wayland or X11) on the Kelvaro e-ink panel. It lives in\n"
    "the tray; the tray icon's menu chooses the mode and ends the program.\n"
    "\n"
    "  --x11                use the X11 backend in a Wayland session (XWayland:\n"
    "                       only X11 programs' windows are seen)\n"
    "  --install-udev-rule  as root, once: let the user at the seat open the\n"
    "                       panel (writes %s,\n"
    "                       unless the installed package provides the rule)\n"
    "  --version            print the version and exit\n"
    "  --help               print this help and exit\n"
    "\n"
    "Commands to the copy that runs (for key bindings of the desktop); each\n"
    "waits for its answer and exits with 0 when it was done, else says why\n"
    "and exits with 1:\n"
    "  --clear-ghost        refresh the panel fully, as Alt+C does\n"
    "  --mode MODE          switch to MODE: mirror-800x600, mirror-1600x1200,\n"
    "                       extend-800x600, extend-600x800, extend-1600x1200\n"
    "                       or extend-1200x1600\n"
    "  --settings           open the settings\n"
    "  --mirror-resolutions open the mirror resolution settings\n"
    "  --quit               end the program, as its menu does\n"
    "\n"
    "Installed, it reads Start.png and Close.png from its data folder and keeps\n"
    "its settings, log and installation marker in $XDG_STATE_HOME/kelvaro\n"
    "(~/.local/state/kelvaro). See kelvaro(1).\n";

int installUdevRule() {
  const UdevRuleOutcome out = InstallUdevRule("", ::geteuid() == 0, reloadUdevRules);
  std::fprintf(out.ok ? stdout : stderr, "%s\n", out.message.c_str());
  return out.ok ? 0 : 1;
}

// The start cannot go on. `ui` is the platform's when there is a display.
int cannotStart(const std::string& reason, UserInterface* ui) {
  std::fprintf(stderr, "kelvaro: %s\n", reason.c_str());
  DetectWindowsVersion();
  if (LogOpen() == kOk) LogError("%s:%s, cannot start.\n", kName, reason.c_str());
  if (ui) ui->messageBox(0, "Kelvaro不能启动:\n\n" + reason, "错误", MessageBoxKind::Ok);
  return 1;
}

// Without a display only the log's own ports are there.
int cannotStartWithoutDisplay(const std::string& reason) {
  RealClock clock;
  const std::unique_ptr<UserStateFiles> files = programFiles();
  KernelSystemInfo system;
  Platform ports;
  ports.clock = &clock;
  ports.files = files.get();
  ports.system = &system;
  installPlatform(&ports);
  const int status = cannotStart(reason, nullptr);
  installPlatform(nullptr);
  return status;
}

void logWhenOpen(const std::string& line, int attemptsLeft, bool warning = false) {
  const ResultCode r = warning ? LogWarning("%s:%s.\n", kName, line.c_str())
                               : LogInfo("%s:%s.\n", kName, line.c_str());
  if (r == kOk || attemptsLeft == 0) return;
  QTimer::singleShot(kLogRetryMs,
                     [line, attemptsLeft, warning] { logWhenOpen(line, attemptsLeft - 1, warning); });
}

enum class Copy { Only, OtherShown, OtherStuck };

// Whether another copy runs on this display; one that does is asked to show
// its window.
Copy oneCopy(SingleInstance& instance) {
  if (instance.becomeFirst()) return Copy::Only;
  if (!instance.error().empty()) {
    std::fprintf(stderr, "kelvaro: %s; other copies are not looked for\n", instance.error().c_str());
    return Copy::Only;
  }
  if (instance.askFirstToShow(kAnswerMs)) return Copy::OtherShown;
  // The other copy is ending: this one takes over once it has.
  return instance.waitToBecomeFirst(kEndingCopyMs) ? Copy::Only : Copy::OtherStuck;
}

// One copy per user and display. False when this start must end with
// `status`; `instance` stays null where other copies cannot be looked for.
bool takeDisplay(const std::string& key, std::unique_ptr<SingleInstance>& instance, int& status) {
  std::string runtimeError;
  const std::string runtime = userRuntimeDirectory(runtimeError);
  if (runtime.empty()) {
    std::fprintf(stderr, "kelvaro: %s; other copies are not looked for\n", runtimeError.c_str());
    return true;
  }
  instance = std::make_unique<SingleInstance>(runtime, key);
  switch (oneCopy(*instance)) {
    case Copy::Only:
      return true;
    case Copy::OtherShown:
      status = 0;
      return false;
    case Copy::OtherStuck:
      std::fprintf(stderr, "kelvaro: another copy runs on this display and does not answer\n");
      status = 1;
      return false;
  }
  return true;
}

// The program over a platform that is up: the main window until the exit.
template <typename DesktopPlatform>
int runProgram(DesktopPlatform& platform, ExitSignals& exitSignals, SingleInstance* instance) {
  QtWindowSystem& windows = platform.windowSystem();
  // Also while a box says why the start cannot go on.
  windows.onRequest(exitSignals, [&] {
    LogInfo("%s:%s, the program ends.\n", kName, strsignal(exitSignals.lastSignal()));
    windows.endSession();
  });
  if (!platform.ok()) return cannotStart(platform.error(), platform.ports().ui);
  if (instance) {
    windows.onRequest(*instance, [&] { windows.presentWindows(); });
    instance->watchCommands([&](RemoteCommand& command) { windows.deliverCommand(command); });
  }
  SetInstallRoutine(OV_checkPanelAccess);
  if (InstallMarkerPresent()) WarnWhenPanelAccessRefused();
  CVeldspanApp app;
  app.InitInstance();
  return 0;
}

int runOnWayland(int argc, char** argv) {
  // Qt ends the process without a word it can be asked for when no
  // compositor answers.
  {
    WaylandConnection probe;
    if (!probe.ok()) return cannotStartWithoutDisplay(probe.error());
  }
  int status = 0;
  std::unique_ptr<SingleInstance> instance;
  if (!takeDisplay(waylandDisplayKey(), instance, status)) return status;
  ExitSignals exitSignals;
  // The windows belong to the session whose screen is captured.
  setenv("QT_QPA_PLATFORM", "wayland", 1);
  QApplication qt(argc, argv);
  WaylandPlatform platform;
  logWhenOpen(std::string("the screen is captured through ") + captureMethodName(platform.captureMethod()),
              kLogAttempts);
  logWhenOpen(platform.inputNote(), kLogAttempts);
  if (!platform.shortcutsOffered()) logWhenOpen(HotKeyNote(), kLogAttempts);
  logWhenOpen(platform.extensionNote(), kLogAttempts);
  return runProgram(platform, exitSignals, instance.get());
}

// Where a copy may run for this session: on Wayland, or forced onto
// XWayland.
std::vector<std::string> runningCopyKeys() {
  std::vector<std::string> keys;
  if (chooseBackend(false) == Backend::Wayland) keys.push_back(waylandDisplayKey());
  if (std::getenv("DISPLAY")) keys.push_back(displayKey());
  return keys;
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
  std::string command;
  std::string optionError;
  if (RemoteCommandFromOptions(argc, argv, command, optionError)) {
    if (command.empty()) {
      std::fprintf(stderr, "kelvaro: %s (see kelvaro --help)\n", optionError.c_str());
      return 2;
    }
    return SendCommandToRunningCopy(command, runningCopyKeys());
  }
  const bool forceX11 = argc == 2 && std::strcmp(argv[1], kForceX11) == 0;
  if (argc > 1 && !forceX11) {
    std::fprintf(stderr, "kelvaro: unknown option %s (see kelvaro --help)\n", argv[1]);
    return 2;
  }
  if (chooseBackend(forceX11) == Backend::Wayland) return runOnWayland(argc, argv);
  const bool onXwayland = forceX11 && chooseBackend(false) == Backend::Wayland;
  if (onXwayland) std::fprintf(stderr, "kelvaro: %s\n", kXwaylandWarning);

  // Qt ends the process without a word it can be asked for when no display
  // answers; the backend's own connection says which display failed.
  XcbConnection probe;
  if (!probe.ok()) return cannotStartWithoutDisplay(probe.error());
  int status = 0;
  std::unique_ptr<SingleInstance> instance;
  if (!takeDisplay(displayKey(), instance, status)) return status;

  // Before anything takes the layout for the original.
  const std::string restored = RestoreLeftLayout(probe, layoutRecordPath(userStateDirectory()));
  if (!restored.empty()) std::fprintf(stderr, "kelvaro: %s\n", restored.c_str());
  ExitSignals exitSignals;

  // The windows belong on the X display whose screen is captured.
  setenv("QT_QPA_PLATFORM", "xcb", onXwayland ? 1 : 0);
  QApplication qt(argc, argv);
  X11Platform platform;
  if (onXwayland) logWhenOpen(kXwaylandWarning, kLogAttempts, true);
  if (!restored.empty()) logWhenOpen(restored, kLogAttempts);
  return runProgram(platform, exitSignals, instance.get());
}
