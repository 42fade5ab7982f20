#include "platform/wayland/wayland_platform.h"

#include "platform/posix/kernel_system_info.h"
#include "platform/posix/posix_threads.h"
#include "platform/posix/real_clock.h"
#include "platform/wayland/idle_input.h"
#include "platform/wayland/portal_hotkey_input.h"
#include "platform/wayland/shortcuts_portal.h"
#include "platform/wayland/unwatched_input.h"
#include "platform/wayland/wayland_outputs.h"
#include "platform/x11/file_registry.h"
#include "platform/x11/logind_power_monitor.h"
#include "platform/x11/no_driver_setup_services.h"
#include "platform/x11/program_file_images.h"
#include "platform/x11/qt_user_interface.h"
#include "platform/x11/qt_window_system.h"
#include "platform/x11/udev_device_monitor.h"
#include "platform/x11/own_files.h"
#include "platform/x11/x11_platform.h"

namespace {

// The compositor's idle notification where it offers one, else nothing but
// the program's own windows; `note` says which, for the log.
std::unique_ptr<RawInput> desktopInput(std::string& note) {
  auto idle = std::make_unique<IdleInput>();
  if (idle->ok()) {
    note = std::string("input is seen through the compositor's idle notification (") + idle->protocol() + ")";
    return idle;
  }
  note = "input is not seen (" + idle->error() + "): only input in the program's own windows wakes the panel";
  return std::make_unique<UnwatchedInput>();
}

}  // namespace

WaylandPlatform::WaylandPlatform()
    : clock_(std::make_unique<RealClock>()),
      files_(programFiles()),
      system_(std::make_unique<KernelSystemInfo>()),
      images_(std::make_unique<ProgramFileImages>(*files_)),
      setup_(std::make_unique<NoDriverSetupServices>()),
      ui_(std::make_unique<QtUserInterface>(*clock_)),
      input_(std::make_unique<NoSyntheticInput>()),
      threads_(std::make_unique<PosixThreads>()) {
  registry_ = std::make_unique<FileRegistry>(userConfigDirectory(), ui_.get());
  auto displays = std::make_unique<WaylandOutputs>(userStateDirectory());
  if (!displays->ok()) error_ = displays->error();
  method_ = chooseCaptureMethod();
  if (error_.empty() && method_ == CaptureMethod::None) {
    error_ = "the Wayland compositor offers no way to capture the screen: neither a desktop portal "
             "with a screen cast nor wlr-screencopy";
  }
  // The extension display is captured as the output the compositor made for
  // it, or through the cast that made it.
  WaylandScreen::SourceMaker sources = frameSources(method_, userStateDirectory());
  const CaptureMethod madeMethod = madeOutputCaptureMethod(method_);
  WaylandScreen::SourceMaker made = frameSources(madeMethod, userStateDirectory());
  extensionNote_ = displays->extensionNote(captureMethodName(madeMethod));
  WaylandOutputs* outputs = displays.get();
  screen_ = std::make_unique<WaylandScreen>([outputs, sources, made](const std::string& device) {
    if (std::unique_ptr<FrameSource> own = outputs->ownFrames(device)) return own;
    const std::string output = outputs->outputName(device);
    return outputs->madeOutput(device) ? made(output) : sources(output);
  });
  displays_ = std::move(displays);
  rawInput_ = desktopInput(inputNote_);
  shortcutsOffered_ = GlobalShortcutsOffered();
  if (shortcutsOffered_) rawInput_ = std::make_unique<PortalHotKeyInput>(std::move(rawInput_));
  deviceMonitor_ = std::make_unique<UdevDeviceMonitor>();
  powerMonitor_ = std::make_unique<LogindPowerMonitor>();
  windows_ = std::make_unique<QtWindowSystem>(*rawInput_, *deviceMonitor_, *powerMonitor_);
  ports_.clock = clock_.get();
  ports_.files = files_.get();
  ports_.system = system_.get();
  ports_.images = images_.get();
  ports_.displays = displays_.get();
  ports_.screen = screen_.get();
  ports_.registry = registry_.get();
  ports_.setup = setup_.get();
  ports_.ui = ui_.get();
  ports_.windows = windows_.get();
  ports_.input = input_.get();
  ports_.threads = threads_.get();
  installPlatform(&ports_);
}

WaylandPlatform::~WaylandPlatform() {
  // The loop has ended: a worker asking the UI thread for a box now would
  // wait for good while we wait for it.
  ui_->close();
  threads_.reset();
  // The screen casts' threads may still log as they end (a portal still
  // asking the user, a virtual monitor closed): they go while the log is there.
  screen_.reset();
  displays_.reset();
  installPlatform(nullptr);
}
