#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/sim/sim_displays.h"

// Screen copies from the pictures of SimDisplays, with the platform's rules: a
// copy fills the bitmap from its top-left corner, a retrieval aligns picture and
// bitmap at their top-left corners and writes only where both exist. Keeps
// every object made until it is released, records every call, and refuses a
// retrieval that would not fit the buffer it is given. Like the Windows
// platform it keeps no record of what changed: every display may have.
class SimScreen : public Screen {
 public:
  // Operations a test can make fail.
  struct Failures {
    bool openDisplay = false;
    bool createBitmap = false;
    bool copyDisplay = false;
    bool retrieve = false;
    bool cursor = false;
  };

  explicit SimScreen(SimDisplays& displays);

  ScreenObject openDisplay(std::string_view deviceName) override;
  ScreenObject createBitmap(ScreenObject display, int width, int height) override;
  bool copyDisplay(ScreenObject display, ScreenObject bitmap) override;
  bool copyRows(ScreenObject display, ScreenObject bitmap, int top, int count) override;
  BitmapPixels pixelRows(ScreenObject bitmap, int top, int count) override;
  int retrieve(ScreenObject bitmap, const PictureDescription& picture, int firstLine, int lines,
               std::span<std::uint8_t> dest) override;
  void release(ScreenObject object) override;
  Point cursorPosition() override;
  bool currentCursor(CursorImage& out) override;
  ScreenChanges takeChanges(ScreenObject display) override;
  void rest() override;

  void setCursorPosition(int x, int y) { cursorPos_ = {x, y}; }
  void setCursor(const CursorImage& c) { cursor_ = c; }

  Failures fail;

  std::size_t liveObjects() const { return objects_.size(); }
  int objectsMade() const { return made_; }
  // Releases of objects that were not live.
  int strayReleases() const { return strayReleases_; }
  // Retrievals refused because the buffer was too small.
  int overruns() const { return overruns_; }
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  struct Object {
    bool display = false;
    std::string device;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    bool blank = false;  // new: black wherever nothing has written it
  };
  Object* object(ScreenObject handle, bool display);
  // The attached device's picture behind a display object; null for none.
  const SimDisplays::Picture* shown(const Object& display);
  std::vector<std::uint32_t> takeStorage(std::size_t size);
  static void blacken(Object& b, int coveredWidth, int coveredHeight);

  SimDisplays& displays_;
  std::map<ScreenObject, Object> objects_;
  std::vector<std::vector<std::uint32_t>> spare_;  // released bitmaps' storage
  ScreenObject nextHandle_ = 0x100;
  int made_ = 0;
  int strayReleases_ = 0;
  int overruns_ = 0;
  Point cursorPos_;
  CursorImage cursor_;
  std::vector<std::string> calls_;
};
