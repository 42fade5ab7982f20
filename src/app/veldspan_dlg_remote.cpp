// Commands that another process of the user sends the main window: what the
// tray menu and the clear-ghost hotkey do, answered with what came of it.

#include <algorithm>
#include <cstdio>

#include "app/remote_commands.h"
#include "app/veldspan_dlg.h"
#include "common/session_state.h"
#include "displaycfg/display_mode_control.h"
#include "platform/platform.h"

// One at a time, and only once start-up is through: a command that came
// while a box of start-up or of an earlier command waits would run inside it.
bool CVeldspanDlg::OnRemoteCommand(RemoteCommand& command) {
  if (!started_) {
    command.answer("kelvaro is still starting");
  } else if (remoteBusy_) {
    command.answer("kelvaro is busy with an earlier command (one of its boxes may be waiting for you)");
  } else {
    remoteBusy_ = true;
    runRemoteCommand(command);
    remoteBusy_ = false;
  }
  return true;
}

void CVeldspanDlg::runRemoteCommand(RemoteCommand& command) {
  const std::string_view text = command.text;
  const std::string_view modePrefix = kCommandMode;
  if (text == kCommandClearGhost) {
    command.answer(remoteClearGhost());
  } else if (text.starts_with(modePrefix) && text.size() > modePrefix.size() && text[modePrefix.size()] == ' ') {
    command.answer(remoteMode(text.substr(modePrefix.size() + 1)));
  } else if (text == kCommandSettings) {
    OnMenuSettings();
    command.answer("");
  } else if (text == kCommandMirrorResolutions) {
    // The dialog waits for the user; the sender need not.
    command.answer("");
    OnMenuMirrorConfig();
  } else if (text == kCommandQuit) {
    OnMenuExit();
    command.answer("");
  } else {
    command.answer("unknown command \"" + std::string(text) + "\"");
  }
}

// As Alt+C does, with the same setting; the key pressed for it is input,
// which wakes an idle panel.
std::string CVeldspanDlg::remoteClearGhost() {
  const SessionState& s = session();
  if (!(s.clearType & clearBlurByHotKey)) return "clearing by the hotkey (自主飞刷) is off in the settings";
  if (!s.ov_usb_client) return "the panel is not plugged in";
  OnHotKey(HOTKEY_CLEAR_BLUR);
  SEND_START = 1;
  return "";
}

// As the tray menu does: only a mode the menu offers now.
std::string CVeldspanDlg::remoteMode(std::string_view name) {
  const RemoteMode* mode = FindRemoteMode(name);
  if (!mode) return "unknown mode " + std::string(name) + " (the modes: " + RemoteModeNames() + ")";
  const PopupMenu menu = trayMenu();
  const bool offered = std::any_of(menu.begin(), menu.end(), [&](const MenuItem& item) {
    return item.command == mode->menuCommand && item.enabled;
  });
  if (!offered) {
    const std::string unavailable = platform().displays->extensionUnavailable();
    if (mode->capMode == kCapExtension && !unavailable.empty()) {
      return std::string(mode->name) + " is not offered: " + unavailable;
    }
    if (mode->capMode == kCapPrimary && OV_CheckMainScreenRes(mode->width, mode->height) != kOk) {
      return std::string(mode->name) + " is not offered: the primary display has no " +
             std::to_string(mode->width) + "x" + std::to_string(mode->height) + " mode";
    }
    return std::string(mode->name) + " is not offered in the present mode";
  }
  OnCommand(mode->menuCommand);
  if (modeResult_ == kOk) return "";
  char code[16];
  std::snprintf(code, sizeof code, "0x%.04x", modeResult_);
  return "the switch to " + std::string(mode->name) + " failed (" + code + "; Veldspan.log says why)";
}
