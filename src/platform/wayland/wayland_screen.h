#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/wayland/frame_source.h"

// Screen copies of a Wayland output: a display is an output by its name, a
// copy reads the latest frame its source delivered (the screen cast, or
// screencopy). One source runs at a time, for the output last opened; it is
// made on the first open of that output and again when it ended. The
// pointer is in the frames (drawn by the compositor, or by the frames from
// the screen cast's description of it), so the cursor this port reports has
// no pixels. What changed between two captures is what the
// source said was drawn; no new frame is nothing drawn. While the worker
// rests the source is paused; the first capture after reads a whole frame.
// One thread at a time.
class WaylandScreen : public Screen {
 public:
  using SourceMaker = std::function<std::unique_ptr<FrameSource>(const std::string& output)>;
  // `firstFrame` is how long an open waits for a new source's first frame
  // (the portal may be asking the user); a source that ended is made again
  // no sooner than `retry` after.
  explicit WaylandScreen(SourceMaker maker,
                         std::chrono::milliseconds firstFrame = std::chrono::seconds(5),
                         std::chrono::milliseconds retry = std::chrono::seconds(10));
  ~WaylandScreen() override;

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
  // Pauses the source; the next open resumes it and waits a little for a
  // frame made since.
  void rest() override;

  // Objects made and not yet released.
  std::size_t liveObjects() const { return displays_.size() + bitmaps_.size(); }

 private:
  struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    // Per row: holds this bitmap's own pixels (copied, or cleared black);
    // the others may still hold a former bitmap's, as the storage is reused.
    std::vector<std::uint8_t> own;
  };
  static std::uint32_t* ownRow(Bitmap& b, int y);
  // The source for `output`, made when there is none or it ended; null when
  // it gave no frame.
  FrameSource* sourceFor(const std::string& output);
  bool copyBand(int top, int width, int count, Bitmap& b);

  SourceMaker maker_;
  std::chrono::milliseconds firstFrame_;
  std::chrono::milliseconds retry_;
  std::string output_;
  std::unique_ptr<FrameSource> source_;
  std::chrono::steady_clock::time_point madeAt_{};
  bool resting_ = false;  // source_ is paused
  std::map<ScreenObject, std::string> displays_;
  std::map<ScreenObject, Bitmap> bitmaps_;
  Bitmap spare_;  // the storage of the last bitmap released
  ScreenObject next_ = 1;
};
