#pragma once

#include <atomic>
#include <thread>

#include "platform/wayland/frame_source.h"
#include "platform/wayland/restore_token.h"
#include "platform/wayland/screencast_portal.h"

// One monitor's frames through the desktop portal's screen cast and
// PipeWire. The portal is asked on a thread of its own (it may wait for the
// user to choose the monitor: a client cannot name it); the restore token it
// gives is kept for the next start, which then needs no choice. The frames
// end when the portal or the user ends the cast, or at end(). A pause ends
// the cast, and a resume starts a new one with the token: a paused stream of
// the wlroots portal sends nothing on resuming until the screen is drawn
// again, while a new cast starts with the whole screen. A virtual monitor's
// cast is not paused: the monitor would go with it.
class ScreencastSource : public FrameSource {
 public:
  // A monitor of the desktop, of whatever size it has.
  explicit ScreencastSource(RestoreToken token);
  // A source of the portal's `source` type, of the size `wanted` only where given.
  ScreencastSource(RestoreToken token, ScreencastPortal::Source source, ScreenSize wanted);
  ~ScreencastSource() override;

  OutputFrames& frames() override { return frames_; }
  void pause() override;
  void resume() override;
  // Closes the cast (a virtual monitor goes with it) and ends the frames.
  void end();

 private:
  void start();
  // Ends the cast; the frames go on.
  void stop();
  void run();
  // The cast failed: unless it is being stopped, says why and ends the frames.
  void failed(const char* why);

  RestoreToken token_;
  ScreencastPortal::Source source_;
  ScreenSize wanted_;
  OutputFrames frames_;
  int stopFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};
