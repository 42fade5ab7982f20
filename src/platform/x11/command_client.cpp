#include "platform/x11/command_client.h"

#include <cstdio>

#include "platform/x11/display_key.h"
#include "platform/x11/single_instance.h"

int SendCommandToRunningCopy(const std::string& command) {
  std::string error;
  const std::string runtime = userRuntimeDirectory(error);
  if (runtime.empty()) {
    std::fprintf(stderr, "kelvaro: %s\n", error.c_str());
    return 1;
  }
  if (SingleInstance(runtime, displayKey()).sendCommand(command, kCommandAnswerMs, error)) return 0;
  std::fprintf(stderr, "kelvaro: %s\n", error.c_str());
  return 1;
}
