#pragma once

#include <spa/utils/hook.h>

#include <cstdint>
#include <vector>

#include "platform/wayland/output_frames.h"

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_stream;
struct spa_pod;
struct spa_meta;

// The frames of one PipeWire video node, on PipeWire's own thread, into
// OutputFrames: 32-bit BGRx or BGRA, in shared memory or in a dma-buf read
// through a mapping; only the rows the stream's damage records name are
// copied, and a buffer without a picture (a pointer-only update, size 0)
// is skipped.
class PipeWireStream {
 public:
  // Connects through the remote `fd` (taken) to `node`; asks for frames of
  // the size `wanted` only, where it is given (a virtual monitor takes the
  // size its stream asks for), else of any size.
  PipeWireStream(int fd, std::uint32_t node, OutputFrames& frames, ScreenSize wanted = {});
  ~PipeWireStream();
  PipeWireStream(const PipeWireStream&) = delete;
  PipeWireStream& operator=(const PipeWireStream&) = delete;

  bool ok() const { return stream_ != nullptr; }

  // The stream's callbacks, on PipeWire's thread.
  void formatChanged(const spa_pod* format);
  void process();
  void ended();

 private:
  // The regions of a damage record into damage_; false when they do not fit.
  bool readDamage(const spa_meta& meta);

  OutputFrames& frames_;
  pw_thread_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  pw_stream* stream_ = nullptr;
  spa_hook listener_{};
  int width_ = 0;
  int height_ = 0;
  std::vector<FrameRegion> damage_;  // room made once
};
