/*
 * Allocates, checks and frees the session's large buffers, and fills the fixed fields of both
 * command wrappers. OV_AllocBuffers calls the other three; the readiness check lets later users
 * see that allocation failed.
 */
#include "device/buffers.h"

#include <cstring>
#include <new>

#include "common/session_state.h"

namespace {

template <typename T>
std::unique_ptr<T[]> zeroed(std::size_t count) {
  // nothrow new gives nullptr instead of throwing, and the trailing () zero-fills the array, so a
  // failed buffer shows up as an empty pointer.
  return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

void initWrapper(panel::CommandBlockWrapper& cbw, std::uint8_t flags, std::uint8_t opcode) {
  panel::putLe32(cbw.signature, panel::kCbwSignature);
  panel::putLe32(cbw.tag, panel::kCbwTag);
  panel::putLe32(cbw.dataTransferLength, panel::kWriteChunk);
  cbw.flags = flags;
  cbw.lun = 0;
  cbw.commandBlockLength = panel::kCommandBlockLength;
  cbw.cb[panel::kCbOpcode] = opcode;
  panel::putBe32(cbw.cb + panel::kCbAddress, 0);
  panel::putBe16(cbw.cb + panel::kCbLength, static_cast<std::uint16_t>(panel::kWriteChunk));
}

}  // namespace

ResultCode OV_AllocBuffers() {
  SessionState& s = session();
  s.captureBuffer = zeroed<std::uint8_t>(kCaptureBufferSize);
  ++s.captureGeneration;  // a new buffer holds no capture
  s.frameBuffer = zeroed<std::uint8_t>(kFrameBufferSize);
  // A fresh frame and shadow hold no upload, so id 0 makes the next pass convert and compare the
  // whole frame.
  s.frameUpload = 0;
  s.shadowBuffer = zeroed<std::uint8_t>(kFrameBufferSize);
  s.shadowUpload = 0;
  s.staleBands = 0;
  s.errorField = zeroed<std::int16_t>(kErrorFieldCells);
  s.statusReply = zeroed<std::uint8_t>(kStatusReplyBufferSize);
  s.clearType = 0;
  // Every buffer is tried before this check, so any one failure frees all five and leaves none
  // half set.
  if (!OV_BuffersReady()) {
    OV_FreeBuffers();
    return kErrAllocation;
  }
  OV_InitCommandBlocks();
  return kOk;
}

bool OV_BuffersReady() {
  const SessionState& s = session();
  return s.captureBuffer && s.frameBuffer && s.shadowBuffer && s.errorField && s.statusReply;
}

void OV_FreeBuffers() {
  SessionState& s = session();
  s.captureBuffer.reset();
  s.frameBuffer.reset();
  s.shadowBuffer.reset();
  s.errorField.reset();
  s.statusReply.reset();
}

void OV_InitCommandBlocks() {
  SessionState& s = session();
  initWrapper(s.dataCbw, panel::kFlagsOut, panel::kOpWrite);
  initWrapper(s.statusCbw, panel::kFlagsIn, panel::kOpInit);
}
