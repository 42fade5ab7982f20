#pragma once

#include <string>

#include "platform/wayland/wayland_screen.h"

// How a Wayland session's screen is captured: through the desktop portal's
// screen cast where a portal answers, else through wlroots' screencopy where
// the compositor offers it.
enum class CaptureMethod { Portal, Screencopy, None };

CaptureMethod chooseCaptureMethod();
const char* captureMethodName(CaptureMethod method);

// Sources of frames by `method`; the portal's restore tokens are kept under
// `stateDirectory`.
WaylandScreen::SourceMaker frameSources(CaptureMethod method, std::string stateDirectory);

// How an output the program made itself (the extension display's virtual
// output) is captured: through wlr-screencopy, by its name, where the
// compositor offers it, as the portal can neither be told which monitor to
// share nor says which one it shares (its chooser may give the primary);
// else as the others, by `method`.
CaptureMethod madeOutputCaptureMethod(CaptureMethod method);
