/*
 * Receives the frames of one PipeWire node on a PipeWire thread loop and hands each buffer to a
 * ScreencastBufferReader that writes into OutputFrames. The constructor starts the loop and, under
 * its lock, connects over the given fd and offers the accepted formats; once a format is fixed,
 * formatChanged sets the reader's size and asks for the buffer types and metadata. process() reads
 * one buffer and queues it straight back. An error or unconnected state calls ended(), which ends
 * the frames. If setup fails, stream_ stays null and ok() is false.
 */
#include "platform/wayland/pipewire_stream.h"

#include <unistd.h>

#include <mutex>

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

namespace {

constexpr int kDamageRegions = ScreencastBufferReader::kDamageRegions;
constexpr int kMaxSide = 16384;
constexpr std::uint32_t kBytesPerPixel = 4;
// Room for a pointer record with its image, 64 x 64 pixels preferred.
constexpr int kPointerSide = 64;
// For a 64-pixel side this is both metadata headers plus 64 * 64 * 4 = 16384 bytes of image.
constexpr int pointerRecordSize(int side) {
  return static_cast<int>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + side * side * kBytesPerPixel;
}

void onParamChanged(void* data, std::uint32_t id, const spa_pod* param) {
  // A null param clears the format and is ignored.
  if (id == SPA_PARAM_Format && param) static_cast<PipeWireStream*>(data)->formatChanged(param);
}

void onProcess(void* data) { static_cast<PipeWireStream*>(data)->process(); }

void onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char*) {
  if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
    static_cast<PipeWireStream*>(data)->ended();
  }
}

pw_stream_events streamEvents() {
  pw_stream_events e{};
  e.version = PW_VERSION_STREAM_EVENTS;
  e.state_changed = onStateChanged;
  e.param_changed = onParamChanged;
  e.process = onProcess;
  return e;
}
const pw_stream_events kEvents = streamEvents();

}  // namespace

PipeWireStream::PipeWireStream(int fd, std::uint32_t node, OutputFrames& frames, bool pointerRecords,
                               ScreenSize wanted)
    : frames_(frames), reader_(frames), pointerRecords_(pointerRecords) {
  static std::once_flag initialised;
  // PipeWire is initialised once per process, however many streams are made.
  std::call_once(initialised, [] { pw_init(nullptr, nullptr); });
  loop_ = pw_thread_loop_new("kelvaro-screencast", nullptr);
  if (!loop_) {
    // The fd has been taken over, so the failure paths before the connection close it.
    close(fd);
    return;
  }
  context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
  if (!context_ || pw_thread_loop_start(loop_) < 0) {
    close(fd);
    return;
  }
  // The loop thread is already running, so the lock keeps callbacks away until setup is done.
  pw_thread_loop_lock(loop_);
  core_ = pw_context_connect_fd(context_, fd, nullptr, 0);
  if (core_) {
    stream_ = pw_stream_new(core_, "kelvaro",
                            pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                              PW_KEY_MEDIA_ROLE, "Screen", nullptr));
  }
  if (stream_) {
    pw_stream_add_listener(stream_, &listener_, &kEvents, this);
    std::uint8_t room[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(room, sizeof room);
    // For example, a wanted 1920x1080 collapses the size range to exactly 1920x1080, while an
    // empty one allows 1 to kMaxSide with 1600x1200 preferred.
    const bool sized = wanted.width > 0 && wanted.height > 0;
    const spa_rectangle exact{static_cast<std::uint32_t>(wanted.width), static_cast<std::uint32_t>(wanted.height)};
    const spa_rectangle size = sized ? exact : spa_rectangle{1600, 1200};
    const spa_rectangle smallest = sized ? exact : spa_rectangle{1, 1};
    const spa_rectangle largest = sized ? exact : spa_rectangle{kMaxSide, kMaxSide};
    // Frame rates from 0/1 to 1000/1 are accepted, with 0/1 preferred.
    const spa_fraction rate{0, 1}, slowest{0, 1}, fastest{1000, 1};
    const spa_pod* params[1];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
        SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(3, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &smallest, &largest),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rate, &slowest, &fastest)));
    // MAP_BUFFERS has PipeWire map memory buffers, so the reader sees the pixels through pointers.
    if (pw_stream_connect(stream_, PW_DIRECTION_INPUT, node,
                          static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
                          params, 1) < 0) {
      // A failed connection leaves stream_ null, so ok() is false.
      pw_stream_destroy(stream_);
      stream_ = nullptr;
    }
  }
  pw_thread_loop_unlock(loop_);
}

PipeWireStream::~PipeWireStream() {
  if (loop_) {
    pw_thread_loop_lock(loop_);
    // Closed by us, not ended: the frames are not told.
    if (stream_) {
      // The hook goes before the stream, so destroying the stream cannot call ended().
      spa_hook_remove(&listener_);
      pw_stream_destroy(stream_);
    }
    if (core_) pw_core_disconnect(core_);
    pw_thread_loop_unlock(loop_);
    // The loop is stopped only after the lock is released, and the context is destroyed after
    // that.
    pw_thread_loop_stop(loop_);
  }
  if (context_) pw_context_destroy(context_);
  if (loop_) pw_thread_loop_destroy(loop_);
}

void PipeWireStream::formatChanged(const spa_pod* format) {
  spa_video_info_raw info{};
  if (spa_format_video_raw_parse(format, &info) < 0) return;
  // The reader learns the size before any buffer of the new format arrives.
  reader_.setSize(static_cast<int>(info.size.width), static_cast<int>(info.size.height));
  std::uint8_t room[1024];
  spa_pod_builder b = SPA_POD_BUILDER_INIT(room, sizeof room);
  const spa_pod* params[4];
  params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
      SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd) | (1 << SPA_DATA_DmaBuf))));
  params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
      SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
  // Room for one to kDamageRegions damage regions, with the full count preferred.
  params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_VideoDamage),
      SPA_PARAM_META_size,
      SPA_POD_CHOICE_RANGE_Int(sizeof(spa_meta_region) * kDamageRegions, sizeof(spa_meta_region),
                               sizeof(spa_meta_region) * kDamageRegions)));
  std::uint32_t count = 3;
  if (pointerRecords_) {
    // Cursor metadata is asked for only when the pointer comes beside the frames, with room from a
    // 1-pixel to a FramePointer::kMaxSide image.
    params[count++] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
        SPA_PARAM_META_size,
        SPA_POD_CHOICE_RANGE_Int(pointerRecordSize(kPointerSide), pointerRecordSize(1),
                                 pointerRecordSize(FramePointer::kMaxSide))));
  }
  pw_stream_update_params(stream_, params, count);
}

void PipeWireStream::process() {
  pw_buffer* b = pw_stream_dequeue_buffer(stream_);
  // No buffer is waiting.
  if (!b) return;
  reader_.read(*b->buffer);
  // The buffer is handed straight back, so the reader must have taken what it needs before this
  // line.
  pw_stream_queue_buffer(stream_, b);
}

void PipeWireStream::ended() { frames_.end(); }
