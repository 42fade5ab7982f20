/*
 * Offers the command to the running copy for each display key in turn, and stops at the first copy
 * that takes it or at any error other than none running.
 */
#include "platform/x11/command_client.h"

#include <cstdio>

#include "platform/x11/single_instance.h"

int SendCommandToRunningCopy(const std::string& command, const std::vector<std::string>& keys) {
  std::string error;
  const std::string runtime = userRuntimeDirectory(error);
  if (runtime.empty()) {
    std::fprintf(stderr, "kelvaro: %s\n", error.c_str());
    return 1;
  }
  // This stays as the message when `keys` is empty.
  error = SingleInstance::kNotRunning;
  for (const std::string& key : keys) {
    if (SingleInstance(runtime, key).sendCommand(command, kCommandAnswerMs, error)) return 0;
    if (error != SingleInstance::kNotRunning) break;
  }
  std::fprintf(stderr, "kelvaro: %s\n", error.c_str());
  return 1;
}
