/*
 * Captures one output's frames with wlroots screencopy on a private Wayland connection and a
 * worker thread that start() launches. run() loops over captureOne(), which asks the manager for a
 * frame and lets the listener callbacks fill frame_. waitFrame() then makes or reuses an
 * ShmPoolBuffer, asks the copy and waits for the answer, and the pixels and damage go to frames_.
 * pause(), resume() and the destructor set atomic flags and write to eventfds, so the thread's
 * poll wakes. The next frame after a pause is copied whole.
 */
#include "platform/wayland/screencopy_capture.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/wayland/output_registry.h"
#include "platform/wayland/shm_pool_buffer.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace {

// Damage and copy_with_damage came with version 2, buffer_done with 3.
constexpr std::uint32_t kManagerVersion = 3;
constexpr std::uint32_t kShmVersion = 1;
// Passed as overlay_cursor to capture_output: nonzero draws the pointer into the frame.
constexpr int kOverlayCursor = 1;
// After a refused frame (the output is being changed), the next is asked this much later.
constexpr int kRetryMs = 100;

using Frame = ScreencopyCapture::Frame;

// The listener's user data is the capturing object's frame_, set in captureOne().
Frame& frameOf(void* data) { return *static_cast<Frame*>(data); }

// Both are 32 bits per pixel; any other format makes waitFrame() give the frame up.
bool handledFormat(std::uint32_t format) {
  return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888;
}

void onBuffer(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
              std::uint32_t height, std::uint32_t stride) {
  // Of the buffers offered, the first of a format handled.
  Frame& f = frameOf(data);
  // The compositor may offer several buffers; once a handled format is stored, later offers are
  // ignored, while an unhandled one is overwritten. E.g. ARGB then XRGB keeps ARGB; an unknown
  // format then XRGB keeps XRGB.
  if (f.width > 0 && handledFormat(f.format)) return;
  f.format = format;
  f.width = static_cast<int>(width);
  f.height = static_cast<int>(height);
  f.stride = static_cast<int>(stride);
}

void onFlags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
  // Only the y-invert bit is kept, and frames_.put() is told of it.
  frameOf(data).yInvert = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
}

// The timestamp is ignored; Ready alone ends waitFrame() and lets captureOne() deliver.
void onReady(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {
  frameOf(data).state = Frame::State::Ready;
}

void onFailed(void* data, zwlr_screencopy_frame_v1*) { frameOf(data).state = Frame::State::Failed; }

void onDamage(void* data, zwlr_screencopy_frame_v1*, std::uint32_t x, std::uint32_t y,
              std::uint32_t width, std::uint32_t height) {
  // Regions accumulate until ready; they are passed on only when copy_with_damage was used.
  frameOf(data).damage.push_back({static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                                  static_cast<int>(height)});
}

// Dmabuf offers are ignored: only shared-memory buffers are made.
void onDmabuf(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {}

// Version 3's mark that every buffer offer was sent; waitFrame() waits for it before choosing.
void onBufferDone(void* data, zwlr_screencopy_frame_v1*) { frameOf(data).described = true; }

const zwlr_screencopy_frame_v1_listener kFrameListener = {onBuffer, onFlags,  onReady,     onFailed,
                                                          onDamage, onDmabuf, onBufferDone};

}  // namespace

// A throwaway connection, only to see whether the manager global is announced; it is bound at
// version 1 and destroyed at once.
bool ScreencopyCapture::offered() {
  WaylandConnection c;
  if (!c.ok()) return false;
  void* manager = nullptr;
  OutputRegistry registry(c.get(), {{&zwlr_screencopy_manager_v1_interface, 1, &manager}});
  if (!manager) return false;
  zwlr_screencopy_manager_v1_destroy(static_cast<zwlr_screencopy_manager_v1*>(manager));
  return true;
}

ScreencopyCapture::ScreencopyCapture() = default;

// Any failed step returns null, and the destructor releases what was made; the thread is not yet
// running, so there is nothing to join.
std::unique_ptr<ScreencopyCapture> ScreencopyCapture::start(const std::string& output) {
  std::unique_ptr<ScreencopyCapture> c(new ScreencopyCapture());
  if (!c->connection_.ok()) return nullptr;
  c->registry_ = std::make_unique<OutputRegistry>(
      c->connection_.get(),
      std::vector<OutputRegistry::Wanted>{
          {&wl_shm_interface, kShmVersion, reinterpret_cast<void**>(&c->shm_)},
          {&zwlr_screencopy_manager_v1_interface, kManagerVersion,
           reinterpret_cast<void**>(&c->manager_), &c->version_}});
  const OutputRegistry::Output* o = c->registry_->find(output);
  if (!c->shm_ || !c->manager_ || !o) return nullptr;
  c->output_ = o->proxy;
  // stopFd_ wakes any wait for the destructor, wakeFd_ for a pause or resume; non-blocking, so
  // draining them never blocks.
  c->stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  c->wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (c->stopFd_ < 0 || c->wakeFd_ < 0) return nullptr;
  c->thread_ = std::thread([p = c.get()] { p->run(); });
  return c;
}

// stop_ is set before the write, so the woken thread sees it; what the thread uses is destroyed
// only after the join.
ScreencopyCapture::~ScreencopyCapture() {
  stop_ = true;
  if (stopFd_ >= 0) {
    const std::uint64_t one = 1;
    (void)!write(stopFd_, &one, sizeof one);
  }
  if (thread_.joinable()) thread_.join();
  buffer_.reset();
  if (manager_) zwlr_screencopy_manager_v1_destroy(manager_);
  if (shm_) wl_shm_destroy(shm_);
  registry_.reset();
  if (stopFd_ >= 0) close(stopFd_);
  if (wakeFd_ >= 0) close(wakeFd_);
}

void ScreencopyCapture::pause() {
  paused_ = true;
  wake();
}

void ScreencopyCapture::resume() {
  // A resume without a pause does nothing, so frames_.resumed() comes once per pause.
  if (!paused_) return;
  frames_.resumed();
  paused_ = false;
  wake();
}

void ScreencopyCapture::wake() {
  const std::uint64_t one = 1;
  (void)!write(wakeFd_, &one, sizeof one);
}

void ScreencopyCapture::waitResumed() {
  // Loops because a wake need not be the resume; each pass drains wakeFd_'s counter so the next
  // poll blocks again.
  while (paused_ && !stop_) {
    pollfd p[2] = {{stopFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    poll(p, 2, -1);
    std::uint64_t count = 0;
    (void)!read(wakeFd_, &count, sizeof count);
  }
}

// When a capture fails without a stop, a pause or a display error, the next is tried after
// kRetryMs, or at once on the stop.
void ScreencopyCapture::run() {
  while (!stop_) {
    if (paused_) {
      waitResumed();
      // What was drawn while paused is not known: the compositor copies the
      // next frame at once, damage or not.
      whole_ = true;
    }
    if (stop_) break;
    if (captureOne()) continue;
    if (stop_) break;
    // A pause interrupted the capture: back to waitResumed() without the delay.
    if (paused_) continue;
    if (wl_display_get_error(connection_.get()) != 0) break;
    pollfd p{stopFd_, POLLIN, 0};
    poll(&p, 1, kRetryMs);
  }
  frames_.end();
}

// Returns true only once the frame left Waiting; false on stop, pause, an unhandled format, a
// buffer that failed or a dispatch or poll error.
bool ScreencopyCapture::waitFrame(zwlr_screencopy_frame_v1* proxy) {
  wl_display* d = connection_.get();
  wl_event_queue* q = registry_->queue();
  // The buffer's description is complete with buffer_done, or with its one
  // buffer event before version 3.
  const auto describedNow = [this] {
    // Before version 3 no buffer_done comes, so the first buffer event (width > 0) completes it;
    // asked keeps the copy from being asked twice.
    return !frame_.asked && frame_.width > 0 && (frame_.described || version_ < 3);
  };
  while (!stop_ && !paused_) {
    if (frame_.state != Frame::State::Waiting) return true;
    if (describedNow()) {
      if (!handledFormat(frame_.format)) return false;
      if (!buffer_ || !buffer_->fits(frame_.format, frame_.width, frame_.height, frame_.stride)) {
        buffer_.reset();
        buffer_ = std::make_unique<ShmPoolBuffer>(shm_, frame_.format, frame_.width, frame_.height,
                                                  frame_.stride);
        if (!buffer_->ok()) return false;
      }
      // With damage, the compositor copies only once something is drawn; whole_ makes it copy at
      // once.
      if (version_ >= 2 && !whole_) {
        zwlr_screencopy_frame_v1_copy_with_damage(proxy, buffer_->buffer());
      } else {
        zwlr_screencopy_frame_v1_copy(proxy, buffer_->buffer());
      }
      frame_.asked = true;
    }
    if (wl_display_dispatch_queue_pending(d, q) < 0) return false;
    // The dispatch may have finished the frame or its description: recheck before blocking.
    if (frame_.state != Frame::State::Waiting || describedNow()) continue;
    // prepare_read_queue fails while events wait, so they are dispatched first; each successful
    // prepare is followed by read_events or cancel_read below.
    while (wl_display_prepare_read_queue(d, q) != 0) {
      if (wl_display_dispatch_queue_pending(d, q) < 0) return false;
    }
    // The copy request must reach the compositor before blocking, or no answer comes.
    wl_display_flush(d);
    pollfd p[3] = {{wl_display_get_fd(d), POLLIN, 0}, {stopFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (poll(p, 3, -1) < 0 || (p[1].revents & POLLIN)) {
      wl_display_cancel_read(d);
      return false;
    }
    // A wake cancels the read and drains the counter; the loop's condition then leaves on a pause.
    if (p[2].revents & POLLIN) {
      wl_display_cancel_read(d);
      std::uint64_t count = 0;
      (void)!read(wakeFd_, &count, sizeof count);
      continue;
    }
    if (wl_display_read_events(d) < 0) return false;
  }
  return false;
}

bool ScreencopyCapture::captureOne() {
  // Reset each time; the proxy is destroyed whatever happens, so no callback writes to frame_
  // afterwards.
  frame_ = Frame{};
  zwlr_screencopy_frame_v1* proxy = zwlr_screencopy_manager_v1_capture_output(
      manager_, kOverlayCursor, static_cast<wl_output*>(output_));
  zwlr_screencopy_frame_v1_add_listener(proxy, &kFrameListener, &frame_);
  // False both for a refused frame and an interrupted wait; run() tells them apart by its flags.
  const bool done = waitFrame(proxy) && frame_.state == Frame::State::Ready;
  zwlr_screencopy_frame_v1_destroy(proxy);
  if (!done) return false;
  // Damage goes along only with copy_with_damage; null means the whole frame is new.
  frames_.put(buffer_->data(), static_cast<std::size_t>(frame_.stride), frame_.width, frame_.height,
              frame_.yInvert, version_ >= 2 && !whole_ ? &frame_.damage : nullptr);
  // Only a delivered frame clears whole_: after a failure the next try is copied whole too.
  whole_ = false;
  return true;
}
