// The PNG reading path: any bytes as the start picture, decoded, and sent to
// the panel's start slot exactly when they decode.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/bootup_image.h"
#include "fuzz_check.h"
#include "fuzz_world.h"
#include "platform/platform.h"

namespace {

// The start picture is decoded in its top-left 800 x 600 only.
constexpr int kUsedWidth = 800;
constexpr int kUsedHeight = 600;

void checkPicture(const std::string& path, const Picture& picture) {
  FUZZ_CHECK(picture.width > 0 && picture.height > 0);
  FUZZ_CHECK(picture.width <= kUsedWidth && picture.height <= kUsedHeight);
  FUZZ_CHECK(picture.bgr.size() == std::size_t(picture.width) * std::size_t(picture.height) * 3);
  int width = 0, height = 0;
  FUZZ_CHECK(platform().images->readPngSize(path, width, height));
  FUZZ_CHECK(picture.width == std::min(width, kUsedWidth));
  FUZZ_CHECK(picture.height == std::min(height, kUsedHeight));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzWorld& world = FuzzWorld::shared();
  // Opened once: every upload of the link leaves the panel ready for the next.
  static const OpenPanel panel;
  world.put("Start.png", data, size);
  Picture picture;
  const bool decoded =
      platform().images->decodePng(world.path("Start.png"), picture, kUsedWidth, kUsedHeight);
  if (decoded) checkPicture(world.path("Start.png"), picture);
  const ResultCode sent = SendBootupImage(kStartImage);
  FUZZ_CHECK(sent == (decoded ? kOk : kErrImageMissing));
  return 0;
}
