#pragma once

// The sim's displays and screen serve one thread at a time, while the host
// program uses them from the UI thread and the transfer worker, and the
// simulated world repaints them. These pass every call through one lock that
// the world takes too.

#include <mutex>
#include <string_view>

#include "platform/sim/sim_displays.h"
#include "platform/sim/sim_screen.h"

class SerializedDisplays : public DisplaySettings {
 public:
  SerializedDisplays(SimDisplays& displays, std::mutex& lock) : d_(displays), lock_(lock) {}

  bool enumDevice(std::uint32_t index, DisplayDevice& out) override;
  bool currentMode(std::string_view device, DisplayMode& out) override;
  bool enumMode(std::string_view device, std::uint32_t index, DisplayMode& out) override;
  DisplayChangeResult changeDevice(std::string_view device, const DisplayMode& mode,
                                   std::uint32_t flags) override;
  DisplayChangeResult changePrimary(const DisplayMode& mode) override;
  DisplayChangeResult applyStored() override;
  ScreenSize primarySize() override;

 private:
  SimDisplays& d_;
  std::mutex& lock_;
};

class SerializedScreen : public Screen {
 public:
  SerializedScreen(SimScreen& screen, std::mutex& lock) : s_(screen), lock_(lock) {}

  ScreenObject openDisplay(std::string_view deviceName) override;
  ScreenObject createBitmap(ScreenObject display, int width, int height) override;
  bool copyDisplay(ScreenObject display, ScreenObject bitmap) override;
  bool copyRows(ScreenObject display, ScreenObject bitmap, int top, int count) override;
  BitmapPixels pixelRows(ScreenObject bitmap, int top, int count) override;
  int retrieve(ScreenObject bitmap, const PictureDescription& picture, int firstLine, int lines,
               std::span<std::uint8_t> dest) override;
  void release(ScreenObject object) override;
  Point cursorPosition() override;
  Point captureMoment() override;
  bool currentCursor(CursorImage& out) override;
  ScreenChanges takeChanges(ScreenObject display) override;

 private:
  SimScreen& s_;
  std::mutex& lock_;
};
