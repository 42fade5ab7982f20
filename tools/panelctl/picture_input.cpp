#include "picture_input.h"

#include <cstring>

#include "common/session_state.h"
#include "platform/platform.h"

namespace {

bool decode(const std::string& path, Picture& picture, std::string& error) {
  if (platform().images->decodePng(path, picture)) return true;
  error = "cannot read '" + path + "' as a PNG picture";
  return false;
}

std::string sizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// Rows go bottom-up in a buffer `stride` bytes per row whose top row is
// `topRow`.
void layBottomUp(const Picture& p, int stride, int topRow) {
  std::uint8_t* capture = session().captureBuffer.get();
  for (int y = 0; y < p.height; ++y) {
    std::memcpy(capture + std::size_t(topRow - y) * stride,
                p.bgr.data() + std::size_t(y) * p.width * 3, std::size_t(p.width) * 3);
  }
}

}  // namespace

bool pictureSize(const std::string& path, int& width, int& height, std::string& error) {
  Picture picture;
  if (!decode(path, picture, error)) return false;
  width = picture.width;
  height = picture.height;
  return true;
}

bool loadPictureFor(const std::string& path, const ConversionInfo& conversion, std::string& error) {
  Picture p;
  if (!decode(path, p, error)) return false;
  SessionState& s = session();
  if (conversion.anySourceSize()) {
    if (p.width > bufWidth || p.height > bufHeight) {
      error = "'" + path + "' is " + sizeText(p.width, p.height) + "; " +
              std::string(conversion.name) + " takes at most " + sizeText(bufWidth, bufHeight);
      return false;
    }
    s.curScreenWidth = p.width;
    s.curScreenHeight = p.height;
    layBottomUp(p, bufWidth * 3, bufHeight - 1);
    return true;
  }
  if (p.width != conversion.sourceWidth || p.height != conversion.sourceHeight) {
    error = "'" + path + "' is " + sizeText(p.width, p.height) + "; " +
            std::string(conversion.name) + " takes " +
            sizeText(conversion.sourceWidth, conversion.sourceHeight);
    return false;
  }
  layBottomUp(p, p.width * 3, p.height - 1);
  return true;
}

const ConversionInfo* conversionForSize(int width, int height) {
  struct Choice {
    int width, height;
    const char* name;
  };
  static constexpr Choice kChoices[] = {
      {800, 600, "A5_S"}, {600, 800, "A5_S_H"}, {1600, 1200, "A5_L"}, {1200, 1600, "A2_L_H"}};
  for (const Choice& c : kChoices) {
    if (c.width == width && c.height == height) return findConversion(c.name);
  }
  return nullptr;
}
