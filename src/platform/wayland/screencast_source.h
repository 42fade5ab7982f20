#pragma once

#include <thread>

#include "platform/wayland/frame_source.h"
#include "platform/wayland/restore_token.h"

// One monitor's frames through the desktop portal's screen cast and
// PipeWire. The portal is asked on a thread of its own (it may wait for the
// user to choose the monitor: a client cannot name it); the restore token it
// gives is kept for the next start, which then needs no choice. The frames
// end when the portal or the user ends the cast.
class ScreencastSource : public FrameSource {
 public:
  explicit ScreencastSource(RestoreToken token);
  ~ScreencastSource() override;

  OutputFrames& frames() override { return frames_; }

 private:
  void run();

  RestoreToken token_;
  OutputFrames frames_;
  int stopFd_ = -1;
  std::thread thread_;
};
