/*
 * Decodes a PNG into the session's capture buffer as an 800 x 600 bottom-up 24-bit image, uploads
 * it to the panel's start or close slot, and logs the outcome. SendBootupImage only resolves the
 * file beside the executable and hands it to SendBootupImageFile.
 */
#include "app/bootup_image.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/app_directory.h"
#include "common/session_state.h"
#include "device/buffers.h"
#include "device/frame_upload.h"
#include "log/log.h"
#include "platform/platform.h"

namespace {

constexpr const char* kName = "CVeldspanDlg::SendBootupImage";
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kRowBytes = kWidth * 3;

// Bottom-up, 24-bit: picture row y (from the top) is buffer row kHeight - 1 - y.
void renderBottomUp(const Picture& picture, std::uint8_t* capture) {
  std::memset(capture, 0, std::size_t{kRowBytes} * kHeight);
  const int rows = std::min(picture.height, kHeight);
  // A 300 x 200 picture, for example, copies 900 bytes into each of buffer rows 599 down to 400;
  // the source stride stays 300 * 3.
  const std::size_t bytes = std::size_t(std::min(picture.width, kWidth)) * 3;
  for (int y = 0; y < rows; ++y) {
    std::memcpy(capture + std::size_t(kHeight - 1 - y) * kRowBytes,
                picture.bgr.data() + std::size_t(y) * picture.width * 3, bytes);
  }
}

}  // namespace

ResultCode SendBootupImageFile(int index, const std::string& path) {
  // Checked before decoding, so a missing buffer fails with kErrAllocation without reading the
  // file.
  if (!OV_BuffersReady()) {
    LogError("%s:no session buffers.\n", kName);
    return kErrAllocation;
  }
  Picture picture;
  if (!platform().images->decodePng(path, picture, kWidth, kHeight)) {
    LogError("%s:Cannot find the image file pic(%d).\n", kName, index);
    return kErrImageMissing;
  }
  renderBottomUp(picture, session().captureToWrite());
  const bool start = index == kStartImage;
  ResultCode r = OV_A5_S_BOOTUP_IMAGE(start ? panel::startImageAddr : panel::closeImageAddr, !start);
  const char* which = start ? "start" : "close";
  if (r != kOk) {
    LogError("%s:cannot send %s image to kelvaro.\n", kName, which);
  } else {
    LogInfo("%s:send %s image to kelvaro success.\n", kName, which);
  }
  return r;
}

ResultCode SendBootupImage(int index) {
  return SendBootupImageFile(index, AppFilePath(index == kStartImage ? "Start.png" : "Close.png"));
}
