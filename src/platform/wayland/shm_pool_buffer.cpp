/*
 * Allocates a memfd of stride times height bytes, maps it to read copied pixels, and wraps it in
 * one wl_buffer through a temporary pool; ok() is false if any step failed.
 */
#include "platform/wayland/shm_pool_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

ShmPoolBuffer::ShmPoolBuffer(wl_shm* shm, std::uint32_t format, int width, int height, int stride)
    : format_(format), width_(width), height_(height), stride_(stride) {
  size_ = static_cast<std::size_t>(stride) * height;
  // A zero size (e.g. height 0) leaves no buffer, so ok() is false.
  if (size_ == 0) return;
  const int fd = memfd_create("kelvaro-screencopy", MFD_CLOEXEC);
  if (fd < 0) return;
  if (ftruncate(fd, static_cast<off_t>(size_)) == 0) {
    data_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data_ == MAP_FAILED) {
      data_ = nullptr;
    } else {
      wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size_));
      buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
      wl_shm_pool_destroy(pool);
    }
  }
  // The mapping and the buffer keep the memory once the fd is closed.
  close(fd);
}

ShmPoolBuffer::~ShmPoolBuffer() {
  if (buffer_) wl_buffer_destroy(buffer_);
  if (data_) munmap(data_, size_);
}
