// panelctl: converts pictures to panel frames and drives the panel from the
// command line, over the same core as the host program.

#include <cstdio>

#include "app/bootup_image.h"
#include "commands.h"
#include "common/session_state.h"
#include "device/buffers.h"
#include "device/device_link.h"
#ifdef _WIN32
#include <string>
#include <vector>

#include "platform/posix/console_ui.h"
#include "platform/win32/utf16.h"
#include "platform/win32/win32_platform.h"
#else
#include "platform/posix/posix_platform.h"
#endif

namespace {

int run(int argc, char** argv) {
  Options options;
  std::string error;
  if (!parseOptions(argc, argv, options, error)) return usageError(error);
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::puts("panelctl " KELVARO_VERSION);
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

}  // namespace

#ifdef _WIN32
// The arguments as the system holds them, UTF-16, so that a path in any
// script arrives whole; the core takes UTF-8.
int wmain(int argc, wchar_t** wideArgv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(toUtf8(wideArgv[i]));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return run(argc, argv.data());
}
#else
int main(int argc, char** argv) { return run(argc, argv); }
#endif
