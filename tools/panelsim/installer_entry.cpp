// The driver installer's entry of libusb-win32, which the Windows build of the
// emulated panel exports too. There is no driver to install: it records the
// call as one line of installer.jsonl in the output directory.

#include <usb.h>

#include <cstdio>
#include <string>

#include "emulator.h"

namespace {

std::string jsonText(const char* text) {
  std::string out;
  for (const char* c = text ? text : ""; *c; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += *c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += *c;
    }
  }
  return out;
}

}  // namespace

extern "C" void usb_install_np_rundll(void* window, void*, char* cmd_line, int cmd_show) {
  panelsim::Locked e;
  if (!e->configured) e->configureFromEnvironment();
  if (e->outputDir.empty()) return;
  if (std::FILE* f = std::fopen((e->outputDir + "/installer.jsonl").c_str(), "a")) {
    std::fprintf(f, "{\"entry\":\"usb_install_np_rundll\",\"window\":%s,\"command\":\"%s\",\"show\":%d}\n",
                 window ? "true" : "false", jsonText(cmd_line).c_str(), cmd_show);
    std::fclose(f);
  }
}
