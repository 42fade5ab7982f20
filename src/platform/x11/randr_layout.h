#pragma once

// An X screen's layout read from RandR and brought back to it.

#include <string>
#include <vector>

#include "platform/x11/layout_snapshot.h"
#include "platform/x11/xcb_connection.h"

// The layout RandR shows now, naming `monitor` as the monitor the program
// adds; the token is left empty. False when RandR does not answer.
bool readLayout(const XcbConnection& x, const std::string& monitor, LayoutSnapshot& out);

// Brings `layout` back: its monitor taken away, with the outputs that showed
// it switched off unless they were on; each output that was on back
// on a CRTC with its mode, place, rotation and transform; the primary; the
// modes added since taken off the outputs and, where nothing else uses them,
// destroyed; the screen's size (grown where an output turned on since needs
// it). Returns what could not be brought back, a phrase each; empty when all
// of it was.
std::vector<std::string> restoreLayout(const XcbConnection& x, const LayoutSnapshot& layout);
