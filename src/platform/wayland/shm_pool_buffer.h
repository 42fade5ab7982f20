#pragma once

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>

// One wl_buffer in shared memory of our own (a memfd the compositor maps too),
// for the compositor to copy a frame into. Kept while frames keep its
// format and size.
class ShmPoolBuffer {
 public:
  ShmPoolBuffer(wl_shm* shm, std::uint32_t format, int width, int height, int stride);
  ~ShmPoolBuffer();
  ShmPoolBuffer(const ShmPoolBuffer&) = delete;
  ShmPoolBuffer& operator=(const ShmPoolBuffer&) = delete;

  bool ok() const { return buffer_ != nullptr; }
  bool fits(std::uint32_t format, int width, int height, int stride) const {
    return format == format_ && width == width_ && height == height_ && stride == stride_;
  }
  wl_buffer* buffer() const { return buffer_; }
  const std::uint8_t* data() const { return static_cast<const std::uint8_t*>(data_); }

 private:
  std::uint32_t format_;
  int width_;
  int height_;
  int stride_;
  std::size_t size_ = 0;
  void* data_ = nullptr;
  wl_buffer* buffer_ = nullptr;
};
