#pragma once

#include <cstdint>

// The picture lines (bottom-up) a capture wrote, and the captureGeneration
// whose buffer it wrote them over: every other line still holds what it held
// then.
struct WrittenLines {
  std::uint64_t over = 0;
  int first = 0;
  int count = 0;
};

// What the last capture left in captureBuffer, kept by the captures so that
// the next one of the same display, size and fit reads back only the rows
// that changed since. Any other write of the buffer shows in
// captureGeneration, which then differs from `generation`.
struct CaptureRecord {
  static constexpr int kDeviceNameSize = 32;

  bool valid = false;
  int source = 0;  // kCapPrimary or kCapExtension
  int fit = 0;     // mainScreenForceMode of a main capture
  int pictureWidth = 0;
  int pictureHeight = 0;
  char device[kDeviceNameSize] = {};
  int displayX = 0;  // the display's place and size on the desktop
  int displayY = 0;
  int displayWidth = 0;
  int displayHeight = 0;
  std::uint64_t generation = 0;  // captureGeneration after the capture's write
  WrittenLines written;
  int pointerX = 0;              // the pointer, in desktop coordinates
  int pointerY = 0;
  // Display rows the drawn pointer covers, top inclusive, bottom exclusive;
  // none when equal.
  int pointerTop = 0;
  int pointerBottom = 0;
  // Why the screen port last asked for whole captures, once logged (0: it
  // has not, or it has told what changed since). Outlives the record.
  int loggedWholeCause = 0;
};
