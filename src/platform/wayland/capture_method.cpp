/*
 * Chooses how a Wayland screen is captured, names that choice for messages, and builds the
 * per-output maker of frame sources for it; the portal is preferred over screencopy when both
 * answer.
 */
#include "platform/wayland/capture_method.h"

#include "platform/wayland/screencast_portal.h"
#include "platform/wayland/screencast_source.h"
#include "platform/wayland/screencopy_capture.h"

CaptureMethod chooseCaptureMethod() {
  if (ScreencastPortal::answers()) return CaptureMethod::Portal;
  if (ScreencopyCapture::offered()) return CaptureMethod::Screencopy;
  return CaptureMethod::None;
}

const char* captureMethodName(CaptureMethod method) {
  switch (method) {
    case CaptureMethod::Portal:
      return "the desktop portal's screen cast";
    case CaptureMethod::Screencopy:
      return "wlr-screencopy";
    case CaptureMethod::None:
      break;
  }
  return "nothing";
}

WaylandScreen::SourceMaker frameSources(CaptureMethod method, std::string stateDirectory) {
  switch (method) {
    case CaptureMethod::Portal:
      // The directory is moved into the maker, which gives each output's source a restore token
      // kept under it for that output.
      return [dir = std::move(stateDirectory)](const std::string& output) -> std::unique_ptr<FrameSource> {
        return std::make_unique<ScreencastSource>(RestoreToken(dir, output));
      };
    case CaptureMethod::Screencopy:
      return [](const std::string& output) -> std::unique_ptr<FrameSource> {
        return ScreencopyCapture::start(output);
      };
    case CaptureMethod::None:
      break;
  }
  // With no method the maker still exists but yields an empty source for every output.
  return [](const std::string&) { return std::unique_ptr<FrameSource>(); };
}

CaptureMethod madeOutputCaptureMethod(CaptureMethod method) {
  // Screencopy wins whenever offered, even over the portal; otherwise the given method stands,
  // None included.
  return ScreencopyCapture::offered() ? CaptureMethod::Screencopy : method;
}
