#pragma once

#include "platform/wayland/output_frames.h"

// Something that keeps one output's frames coming from its own thread until
// it is destroyed: a screen-cast stream, a screencopy loop.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual OutputFrames& frames() = 0;
  // Stops asking the compositor for frames until resume(), so that a still
  // panel costs the compositor nothing.
  virtual void pause() = 0;
  // Asks for frames again; the frames are told (OutputFrames::resumed).
  virtual void resume() = 0;
};
