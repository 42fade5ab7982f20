#pragma once

#include <spa/utils/hook.h>

#include <cstdint>

#include "platform/wayland/output_frames.h"
#include "platform/wayland/screencast_buffer.h"

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_stream;
struct spa_pod;

// The frames of one PipeWire video node, on PipeWire's own thread, into
// OutputFrames (ScreencastBufferReader), with the stream's damage records
// and, when asked for, its pointer records.
class PipeWireStream {
 public:
  // Connects through the remote `fd` (taken) to `node`; `pointerRecords`
  // when the pointer comes beside the frames, not drawn in. Asks for frames
  // of the size `wanted` only, where it is given (a virtual monitor takes the
  // size its stream asks for), else of any size.
  PipeWireStream(int fd, std::uint32_t node, OutputFrames& frames, bool pointerRecords, ScreenSize wanted = {});
  ~PipeWireStream();
  PipeWireStream(const PipeWireStream&) = delete;
  PipeWireStream& operator=(const PipeWireStream&) = delete;

  bool ok() const { return stream_ != nullptr; }

  // The stream's callbacks, on PipeWire's thread.
  void formatChanged(const spa_pod* format);
  void process();
  void ended();

 private:
  OutputFrames& frames_;
  ScreencastBufferReader reader_;
  bool pointerRecords_;
  pw_thread_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  pw_stream* stream_ = nullptr;
  spa_hook listener_{};
};
