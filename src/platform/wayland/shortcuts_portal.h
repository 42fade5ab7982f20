#pragma once

#include <string>

// Whether the desktop portal on the session bus offers global shortcuts
// (org.freedesktop.portal.GlobalShortcuts).
bool GlobalShortcutsOffered();

// The log's line on the clear-ghost hotkey in a Wayland session, where no
// client can grab a key: how the user has it instead.
std::string HotKeyNote(bool shortcutsOffered);
