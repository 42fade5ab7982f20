#pragma once

#include "platform/wayland/output_frames.h"

// Something that keeps one output's frames coming from its own thread until
// it is destroyed: a screen-cast stream, a screencopy loop.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual OutputFrames& frames() = 0;
};
