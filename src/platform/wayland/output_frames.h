#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "platform/displays.h"
#include "platform/screen.h"
#include "platform/wayland/frame_pointer.h"

// A rectangle of a frame that the compositor says was drawn.
struct FrameRegion {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The latest picture of one output as its source of frames (a screen-cast
// stream, screencopy) delivered it, and the rows drawn since the reader last
// asked. The source writes from its own thread, the capture reads from the
// worker's: every call takes the lock. Pixels are kept as the compositor
// sends them, 32 bits each, blue in the lowest byte.
class OutputFrames {
 public:
  // One frame: `rows` top-down `stride` bytes apart (bottom-up when
  // `bottomUp`). `damage` the regions drawn since the frame before, or
  // nullptr when the source cannot tell (then all of it counts as drawn).
  // Only the drawn rows are copied; a frame of another size is copied whole.
  void put(const std::uint8_t* rows, std::size_t stride, int width, int height, bool bottomUp,
           const std::vector<FrameRegion>* damage);
  // The pointer, where the source describes it beside the frames: changed
  // under the lock by `change`, drawn into the rows copied, and its rows
  // reported drawn when it moved or changed.
  template <typename Change>
  void changePointer(Change change) {
    std::lock_guard lock(mutex_);
    change(pointer_);
  }
  // The source ended (the stream or the compositor went away).
  void end();
  // The source was stopped and runs again: the frame held may be old and
  // what was drawn meanwhile unknown. The next take reports everything, and
  // the next frame is copied whole whatever its damage says.
  void resumed();

  // Waits up to `ms` for a first frame; false when none came or the source ended.
  bool waitFirst(int ms);
  // Waits up to `ms` for a frame put after the last resumed(); false when
  // none came.
  bool waitFresh(int ms);
  bool ended() const;
  // Frames put so far.
  std::uint64_t delivered() const;
  // The frame's size; 0 x 0 before the first.
  ScreenSize size() const;
  // What was drawn since the last call: Untracked for the first call, or
  // after a frame whose drawing the source could not tell, Geometry when the
  // size changed, else the drawn rows.
  ScreenChanges take();
  // Copies rows top to top + count, `width` pixels of each, into `dest`, rows
  // `destWidth` pixels apart from its first, the pointer drawn as at the
  // last take; false for rows it does not have.
  bool copyRows(int top, int count, int width, std::uint32_t* dest, int destWidth) const;

 private:
  // Counts rows top to bottom as drawn since the last take.
  void addRows(int top, int bottom);

  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::uint32_t> pixels_;
  FramePointer pointer_;
  int width_ = 0;
  int height_ = 0;
  bool first_ = true;     // nothing taken yet
  bool resized_ = false;  // the size changed since the last take
  bool unknown_ = false;  // a frame came whose drawing is not known
  int top_ = 0;           // rows drawn since the last take
  int bottom_ = 0;
  bool ended_ = false;
  bool stale_ = false;  // no frame since resumed()
  std::uint64_t delivered_ = 0;
};
