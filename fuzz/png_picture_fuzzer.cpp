// The PNG reading path: any bytes as the start picture, decoded, and sent to
// the panel's start slot exactly when they decode.

#include <cstddef>
#include <cstdint>

#include "app/bootup_image.h"
#include "fuzz_check.h"
#include "fuzz_world.h"
#include "platform/platform.h"

namespace {

void checkPicture(const Picture& picture) {
  FUZZ_CHECK(picture.width > 0 && picture.height > 0);
  FUZZ_CHECK(picture.bgr.size() == std::size_t(picture.width) * std::size_t(picture.height) * 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzWorld& world = FuzzWorld::shared();
  // Opened once: every upload of the link leaves the panel ready for the next.
  static const OpenPanel panel;
  world.put("Start.png", data, size);
  Picture picture;
  const bool decoded = platform().images->decodePng(world.path("Start.png"), picture);
  if (decoded) checkPicture(picture);
  const ResultCode sent = SendBootupImage(kStartImage);
  FUZZ_CHECK(sent == (decoded ? kOk : kErrImageMissing));
  return 0;
}
