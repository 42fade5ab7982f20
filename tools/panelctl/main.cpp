// panelctl: converts pictures to panel frames and drives the panel from the
// command line, over the same core as the host program.

#include <cstdio>

#include "app/bootup_image.h"
#include "commands.h"
#include "common/session_state.h"
#include "device/buffers.h"
#include "device/device_link.h"
#ifdef _WIN32
#include "platform/posix/console_ui.h"
#include "platform/win32/win32_platform.h"
#else
#include "platform/posix/posix_platform.h"
#endif

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!parseOptions(argc, argv, options, error)) return usageError(error);
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
#ifdef _WIN32
  Win32Platform platform;
  ConsoleUi console;  // a command-line tool reports on standard error
  platform.ports().ui = &console;
#else
  PosixPlatform platform;
#endif
  if (OV_AllocBuffers() != kOk) return fail("out of memory");
  int status = 0;
  const std::string& c = options.command;
  if (c == "convert" || c == "preview") {
    status = runConvert(options, c == "preview");
  } else if (c == "show") {
    status = runShow(options);
  } else if (c == "status") {
    status = runStatus(options);
  } else if (c == "store-start" || c == "store-close") {
    status = runStore(options, c == "store-start" ? kStartImage : kCloseImage);
  } else {
    status = usageError("unknown command '" + c + "'");
  }
  OV_CloseDevice();
  OV_FreeBuffers();
  return status;
}
