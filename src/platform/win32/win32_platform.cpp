#include "platform/win32/win32_platform.h"

#include "platform/win32/wic_png_decoder.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_displays.h"
#include "platform/win32/win32_files.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_screen.h"
#include "platform/win32/win32_setup_services.h"
#include "platform/win32/win32_synthetic_input.h"
#include "platform/win32/win32_system_info.h"
#include "platform/win32/win32_threads.h"
#include "platform/win32/win32_user_interface.h"
#include "platform/win32/win32_window_system.h"

Win32Platform::Win32Platform()
    : clock_(std::make_unique<Win32Clock>()),
      files_(std::make_unique<Win32Files>()),
      system_(std::make_unique<Win32SystemInfo>()),
      images_(std::make_unique<WicPngDecoder>()),
      displays_(std::make_unique<Win32Displays>()),
      screen_(std::make_unique<Win32Screen>()),
      registry_(std::make_unique<Win32Registry>()),
      setup_(std::make_unique<Win32SetupServices>()),
      ui_(std::make_unique<Win32UserInterface>()),
      windows_(std::make_unique<Win32WindowSystem>(GetModuleHandleW(nullptr))),
      input_(std::make_unique<Win32SyntheticInput>()),
      threads_(std::make_unique<Win32Threads>()) {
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

Win32Platform::~Win32Platform() {
  threads_.reset();
  installPlatform(nullptr);
}
