#pragma once

#include <atomic>
#include <thread>

#include "platform/wayland/frame_source.h"
#include "platform/wayland/restore_token.h"

// One monitor's frames through the desktop portal's screen cast and
// PipeWire. The portal is asked on a thread of its own (it may wait for the
// user to choose the monitor: a client cannot name it); the restore token it
// gives is kept for the next start, which then needs no choice. The frames
// end when the portal or the user ends the cast. A pause ends the cast, and
// a resume starts a new one with the token: a paused stream of the wlroots
// portal sends nothing on resuming until the screen is drawn again, while a
// new cast starts with the whole screen.
class ScreencastSource : public FrameSource {
 public:
  explicit ScreencastSource(RestoreToken token);
  ~ScreencastSource() override;

  OutputFrames& frames() override { return frames_; }
  void pause() override;
  void resume() override;

 private:
  void start();
  // Ends the cast; the frames go on.
  void stop();
  void run();
  // The cast failed: unless it is being stopped, says why and ends the frames.
  void failed(const char* why);

  RestoreToken token_;
  OutputFrames frames_;
  int stopFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};
