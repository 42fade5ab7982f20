#pragma once

#include <cstdint>
#include <vector>

#include "platform/wayland/output_frames.h"

struct spa_buffer;
struct spa_meta;

// Reads the buffers of a screen cast's PipeWire stream into OutputFrames:
// 32-bit BGRx or BGRA pictures in memory or in a dma-buf read through a
// mapping, of which only the rows the damage record names are copied; a
// buffer without a picture (a pointer-only update, size 0) is skipped; the
// pointer's record, where the stream carries one, moves the frames' pointer.
class ScreencastBufferReader {
 public:
  // Regions of one damage record; more are merged by the sender.
  static constexpr int kDamageRegions = 16;

  explicit ScreencastBufferReader(OutputFrames& frames);

  // The size the stream's format gives its pictures.
  void setSize(int width, int height);
  void read(const spa_buffer& buffer);

 private:
  void readPicture(const spa_buffer& buffer);
  void readPointer(const spa_meta& meta);
  // The regions of a damage record into damage_; false when they do not fit.
  bool readDamage(const spa_meta& meta);

  OutputFrames& frames_;
  int width_ = 0;
  int height_ = 0;
  std::vector<FrameRegion> damage_;  // room made once
};
