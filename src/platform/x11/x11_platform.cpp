#include "platform/x11/x11_platform.h"

#include "platform/posix/kernel_system_info.h"
#include "platform/posix/posix_threads.h"
#include "platform/posix/real_clock.h"
#include "platform/posix/real_files.h"
#include "platform/x11/file_registry.h"
#include "platform/x11/layout_record.h"
#include "platform/x11/logind_power_monitor.h"
#include "platform/x11/no_driver_setup_services.h"
#include "platform/x11/own_files.h"
#include "platform/x11/program_file_images.h"
#include "platform/x11/shm_screen.h"
#include "platform/x11/udev_device_monitor.h"
#include "platform/x11/qt_user_interface.h"
#include "platform/x11/qt_window_system.h"
#include "platform/x11/randr_displays.h"
#include "platform/x11/randr_layout_events.h"
#include "platform/x11/user_state_files.h"
#include "platform/x11/xi2_raw_input.h"
#include "platform/x11/xtest_synthetic_input.h"

std::unique_ptr<UserStateFiles> programFiles() {
  return programFilesFor(RealFiles().modulePath(), KELVARO_DATA_FROM_BIN);
}

X11Platform::X11Platform()
    : clock_(std::make_unique<RealClock>()),
      files_(programFiles()),
      system_(std::make_unique<KernelSystemInfo>()),
      images_(std::make_unique<ProgramFileImages>(*files_)),
      setup_(std::make_unique<NoDriverSetupServices>()),
      ui_(std::make_unique<QtUserInterface>(*clock_)),
      input_(std::make_unique<XtestSyntheticInput>()),
      threads_(std::make_unique<PosixThreads>()) {
  // The settings tell the user of a write they could not keep.
  registry_ = std::make_unique<FileRegistry>(userConfigDirectory(), ui_.get());
  // Without the screen or its displays there is nothing to show on the panel;
  // without raw input or sleep events it runs on, as where the desktop lacks them.
  auto screen = std::make_unique<ShmScreen>();
  auto displays = std::make_unique<RandrDisplays>(nullptr, layoutRecordPath(userStateDirectory()));
  if (!displays->ok()) error_ = displays->error();
  if (!screen->ok()) error_ = screen->error();
  screen_ = std::move(screen);
  rawInput_ = std::make_unique<Xi2RawInput>();
  deviceMonitor_ = std::make_unique<UdevDeviceMonitor>();
  powerMonitor_ = std::make_unique<LogindPowerMonitor>();
  auto windows = std::make_unique<QtWindowSystem>(*rawInput_, *deviceMonitor_, *powerMonitor_);
  // The extension display follows the layout when another program changes it.
  layoutEvents_ = std::make_unique<RandrLayoutEvents>(*displays);
  windows->watch(*layoutEvents_);
  windows_ = std::move(windows);
  displays_ = std::move(displays);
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

X11Platform::~X11Platform() {
  // The loop has ended: a worker asking the UI thread for a box now would
  // wait for good while we wait for it.
  ui_->close();
  threads_.reset();
  installPlatform(nullptr);
}
