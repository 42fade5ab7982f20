/*
 * Reads PNG pictures through the platform's image port and lays them into the session's capture
 * buffer as a capture would, bottom row first. loadPictureFor reads only the header size first,
 * refuses a size the conversion does not take, decodes, then copies the rows. conversionForSize
 * picks a conversion from a picture's size for show without --conv.
 */
#include "picture_input.h"

#include <cstring>

#include "common/session_state.h"
#include "platform/platform.h"

namespace {

std::string unreadable(const std::string& path) {
  return "cannot read '" + path + "' as a PNG picture";
}

std::string sizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// Rows go bottom-up in a buffer `stride` bytes per row whose top row is
// `topRow`.
void layBottomUp(const Picture& p, int stride, int topRow) {
  // Source row y goes to buffer row topRow - y. For an 800x600 picture the stride is 2400 and
  // topRow 599, so row 0 starts at byte 599 * 2400 and row 599 at byte 0. With the full-buffer
  // stride a smaller picture fills the left part of the highest rows.
  std::uint8_t* capture = session().captureToWrite();
  for (int y = 0; y < p.height; ++y) {
    std::memcpy(capture + std::size_t(topRow - y) * stride,
                p.bgr.data() + std::size_t(y) * p.width * 3, std::size_t(p.width) * 3);
  }
}

}  // namespace

bool pictureSize(const std::string& path, int& width, int& height, std::string& error) {
  if (platform().images->readPngSize(path, width, height)) return true;
  error = unreadable(path);
  return false;
}

// The size is checked from the header before anything is decoded.
bool loadPictureFor(const std::string& path, const ConversionInfo& conversion, std::string& error) {
  int width = 0, height = 0;
  if (!pictureSize(path, width, height, error)) return false;
  // A stretch conversion takes any size up to the buffer; every other conversion needs its exact
  // source size.
  const bool fits = conversion.anySourceSize()
                        ? width <= bufWidth && height <= bufHeight
                        : width == conversion.sourceWidth && height == conversion.sourceHeight;
  if (!fits) {
    error = "'" + path + "' is " + sizeText(width, height) + "; " + std::string(conversion.name) +
            (conversion.anySourceSize()
                 ? " takes at most " + sizeText(bufWidth, bufHeight)
                 : " takes " + sizeText(conversion.sourceWidth, conversion.sourceHeight));
    return false;
  }
  Picture p;
  // The decoded size is compared with the header's, so the copies below stay within the size just
  // checked.
  if (!platform().images->decodePng(path, p, width, height) || p.width != width ||
      p.height != height) {
    error = unreadable(path);
    return false;
  }
  if (conversion.anySourceSize()) {
    SessionState& s = session();
    // Only stretch pictures set the screen size; a fixed-size picture leaves it as it was.
    s.curScreenWidth = p.width;
    s.curScreenHeight = p.height;
    layBottomUp(p, bufWidth * 3, bufHeight - 1);
  } else {
    layBottomUp(p, p.width * 3, p.height - 1);
  }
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
