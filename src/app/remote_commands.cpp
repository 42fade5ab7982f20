/*
 * Maps command-line options to the text commands sent to a running copy, and names the modes those
 * commands may select. A fixed table ties each mode name to its tray menu command, capture mode,
 * display mode and size; FindRemoteMode looks names up in it and RemoteModeNames lists them for
 * error messages.
 */
#include "app/remote_commands.h"

#include <array>

#include "app/veldspan_resources.h"
#include "common/session_state.h"

namespace {

// Its order is the order RemoteModeNames lists; the fourth field is the disp_mode number matching
// the width and height beside it.
constexpr std::array<RemoteMode, 6> kModes = {{
    {"mirror-800x600", ID_MENU_MIRROR_800X600, kCapPrimary, 1, 800, 600},
    {"mirror-1600x1200", ID_MENU_MIRROR_1600X1200, kCapPrimary, 3, 1600, 1200},
    {"extend-800x600", ID_MENU_EXTEND_800X600, kCapExtension, 1, 800, 600},
    {"extend-600x800", ID_MENU_EXTEND_600X800, kCapExtension, 2, 600, 800},
    {"extend-1600x1200", ID_MENU_EXTEND_1600X1200, kCapExtension, 3, 1600, 1200},
    {"extend-1200x1600", ID_MENU_EXTEND_1200X1600, kCapExtension, 4, 1200, 1600},
}};

struct Option {
  std::string_view option;
  std::string_view command;
};
constexpr Option kPlainOptions[] = {
    {"--clear-ghost", kCommandClearGhost},
    {"--settings", kCommandSettings},
    {"--mirror-resolutions", kCommandMirrorResolutions},
    {"--quit", kCommandQuit},
};
constexpr std::string_view kModeOption = "--mode";

}  // namespace

const RemoteMode* FindRemoteMode(std::string_view name) {
  for (const RemoteMode& mode : kModes) {
    if (name == mode.name) return &mode;
  }
  return nullptr;
}

std::string RemoteModeNames() {
  std::string names;
  for (const RemoteMode& mode : kModes) {
    if (!names.empty()) names += ", ";
    names += mode.name;
  }
  return names;
}

// Only argv[1] picks the option; the rest only counts as its argument.
bool RemoteCommandFromOptions(int argc, const char* const* argv, std::string& command,
                              std::string& error) {
  command.clear();
  error.clear();
  if (argc < 2) return false;
  const std::string_view first = argv[1];
  // Example: --mode extend-600x800 gives "mode extend-600x800"; a missing or extra argument, or an
  // unknown name, leaves the command empty with an error, and true still says the option was one
  // of these.
  if (first == kModeOption) {
    if (argc != 3) {
      error = "--mode takes one of: " + RemoteModeNames();
    } else if (!FindRemoteMode(argv[2])) {
      error = "unknown mode " + std::string(argv[2]) + " (the modes: " + RemoteModeNames() + ")";
    } else {
      command = std::string(kCommandMode) + " " + argv[2];
    }
    return true;
  }
  for (const Option& o : kPlainOptions) {
    if (first != o.option) continue;
    if (argc != 2) {
      error = std::string(o.option) + " takes no argument";
    } else {
      command = o.command;
    }
    return true;
  }
  return false;
}
