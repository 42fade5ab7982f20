/*
 * Builds the Linux backends and installs a Platform naming them. Only the clock, files, system, ui
 * and images ports are filled; the others stay null.
 */
#include "platform/posix/posix_platform.h"

#include "platform/posix/console_ui.h"
#include "platform/posix/kernel_system_info.h"
#include "platform/posix/png_decoder.h"
#include "platform/posix/real_clock.h"
#include "platform/posix/real_files.h"

PosixPlatform::PosixPlatform()
    : clock_(std::make_unique<RealClock>()),
      files_(std::make_unique<RealFiles>()),
      system_(std::make_unique<KernelSystemInfo>()),
      ui_(std::make_unique<ConsoleUi>()),
      images_(std::make_unique<PngDecoder>()),
      ports_{clock_.get(), files_.get(), system_.get(), ui_.get(), images_.get()} {
  // ports_ is declared after the owning pointers, so they are set before it copies them.
  installPlatform(&ports_);
}

// Uninstalled before the members are destroyed.
PosixPlatform::~PosixPlatform() { installPlatform(nullptr); }
