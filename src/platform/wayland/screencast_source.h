#pragma once

#include <thread>

#include "platform/wayland/frame_source.h"
#include "platform/wayland/restore_token.h"
#include "platform/wayland/screencast_portal.h"

// One monitor's frames through the desktop portal's screen cast and
// PipeWire. The portal is asked on a thread of its own (it may wait for the
// user to choose the monitor: a client cannot name it); the restore token it
// gives is kept for the next start, which then needs no choice. The frames
// end when the portal or the user ends the cast, or at stop().
class ScreencastSource : public FrameSource {
 public:
  // A monitor of the desktop, of whatever size it has.
  explicit ScreencastSource(RestoreToken token);
  // A source of the portal's `source` type, of the size `wanted` only where given.
  ScreencastSource(RestoreToken token, ScreencastPortal::Source source, ScreenSize wanted);
  ~ScreencastSource() override;

  OutputFrames& frames() override { return frames_; }
  // Closes the cast (a virtual monitor goes with it) and ends the frames.
  void stop();

 private:
  void run();

  RestoreToken token_;
  ScreencastPortal::Source source_;
  ScreenSize wanted_;
  OutputFrames frames_;
  int stopFd_ = -1;
  std::thread thread_;
};
