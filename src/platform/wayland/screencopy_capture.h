#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/wayland/frame_source.h"
#include "platform/wayland/wayland_connection.h"

struct wl_shm;
struct zwlr_screencopy_manager_v1;
struct zwlr_screencopy_frame_v1;
class OutputRegistry;
class ShmPoolBuffer;

// Frames of one output through wlroots' screencopy, on a connection and a
// thread of its own: each frame is asked with the pointer drawn in and, from
// version 2 on, copied only once something was drawn, with the regions
// drawn (copy_with_damage). Shared-memory buffers of 32-bit XRGB or ARGB.
class ScreencopyCapture : public FrameSource {
 public:
  // Null when the compositor does not offer screencopy, or has no such output.
  static std::unique_ptr<ScreencopyCapture> start(const std::string& output);
  // Whether the compositor offers screencopy.
  static bool offered();
  ~ScreencopyCapture() override;

  OutputFrames& frames() override { return frames_; }
  // A frame asked is given up; none is asked until resume().
  void pause() override;
  void resume() override;

  // What one frame has said so far.
  struct Frame {
    std::uint32_t format = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    bool described = false;  // the buffer's description is complete
    bool asked = false;      // the copy was asked
    bool yInvert = false;
    std::vector<FrameRegion> damage;
    enum class State { Waiting, Ready, Failed } state = State::Waiting;
  };

 private:
  ScreencopyCapture();
  void run();
  // One frame, asked, copied and delivered; false when the compositor refused it.
  bool captureOne();
  // Dispatches the queue until `frame` is ready or failed, or the stop or a
  // pause comes.
  bool waitFrame(zwlr_screencopy_frame_v1* proxy);
  // Waits, paused, for resume() or the stop.
  void waitResumed();
  void wake();

  WaylandConnection connection_;
  std::unique_ptr<OutputRegistry> registry_;
  wl_shm* shm_ = nullptr;
  zwlr_screencopy_manager_v1* manager_ = nullptr;
  std::uint32_t version_ = 0;
  void* output_ = nullptr;  // wl_output*
  std::unique_ptr<ShmPoolBuffer> buffer_;
  Frame frame_;
  bool whole_ = false;  // the next frame is asked without damage (copy)
  int stopFd_ = -1;
  int wakeFd_ = -1;  // readable when stop_ or paused_ changed
  std::atomic<bool> stop_{false};
  std::atomic<bool> paused_{false};
  OutputFrames frames_;
  std::thread thread_;
};
