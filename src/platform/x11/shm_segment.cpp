#include "platform/x11/shm_segment.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

#include "platform/x11/xcb_reply.h"

ShmSegment::ShmSegment(xcb_connection_t* c, std::size_t bytes) : c_(c) {
  id_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id_ < 0) return;
  void* at = shmat(id_, nullptr, 0);
  if (at == reinterpret_cast<void*>(-1)) {
    shmctl(id_, IPC_RMID, nullptr);
    return;
  }
  data_ = static_cast<std::uint8_t*>(at);
  size_ = bytes;
  const xcb_shm_seg_t seg = xcb_generate_id(c);
  const XcbReply<xcb_generic_error_t> error(
      xcb_request_check(c, xcb_shm_attach_checked(c, seg, static_cast<std::uint32_t>(id_), 0)));
  // Both sides attached (or the server refused): nobody else will attach it.
  shmctl(id_, IPC_RMID, nullptr);
  if (!error) serverSeg_ = seg;
}

ShmSegment::~ShmSegment() {
  // Waits for the server's detach, so that the segment is gone when we are.
  if (serverSeg_ != 0) std::free(xcb_request_check(c_, xcb_shm_detach_checked(c_, serverSeg_)));
  if (data_) shmdt(data_);
}
