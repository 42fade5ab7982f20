#pragma once

// A System V shared memory segment that the X server attaches too, so that it
// writes a screen copy straight into our memory. The segment is marked for
// removal as soon as both sides hold it, so the system frees it once both
// detach, even if this process dies first.

#include <xcb/shm.h>

#include <cstddef>
#include <cstdint>

class ShmSegment {
 public:
  // A segment of `bytes` attached here and in the server; !ok() when either
  // side cannot attach it (e.g. a server on another machine).
  ShmSegment(xcb_connection_t* c, std::size_t bytes);
  ~ShmSegment();
  ShmSegment(const ShmSegment&) = delete;
  ShmSegment& operator=(const ShmSegment&) = delete;

  bool ok() const { return serverSeg_ != 0; }
  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  xcb_shm_seg_t serverSeg() const { return serverSeg_; }
  int id() const { return id_; }

 private:
  xcb_connection_t* c_;
  int id_ = -1;
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  xcb_shm_seg_t serverSeg_ = 0;
};
