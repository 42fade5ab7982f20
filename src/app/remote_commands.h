#pragma once

// The commands that another process of the user may send the running program
// (kelvaro --clear-ghost, kelvaro --mode mirror-1600x1200): the tray menu's
// commands and the clear-ghost hotkey, by name, so that a desktop without a
// tray or without global hotkeys can bind keys to them.

#include <string>
#include <string_view>

inline constexpr std::string_view kCommandClearGhost = "clear-ghost";
// Followed by a space and the mode's name.
inline constexpr std::string_view kCommandMode = "mode";
inline constexpr std::string_view kCommandSettings = "settings";
inline constexpr std::string_view kCommandMirrorResolutions = "mirror-resolutions";
inline constexpr std::string_view kCommandQuit = "quit";

// A mode of the tray menu by the name a command gives it.
struct RemoteMode {
  const char* name;
  int menuCommand;
  int capMode;
  int dispMode;
  int width;
  int height;
};

// The mode named `name`; nullptr when there is none.
const RemoteMode* FindRemoteMode(std::string_view name);
// Every mode's name, in the tray menu's order: "mirror-800x600, ...".
std::string RemoteModeNames();

// The command that the options of a command line name (--clear-ghost,
// --mode NAME, --settings, --mirror-resolutions, --quit), in `command`.
// Returns false when they name none (other options, or none at all); true
// with a non-empty `error` when they name one wrongly.
bool RemoteCommandFromOptions(int argc, const char* const* argv, std::string& command,
                              std::string& error);
