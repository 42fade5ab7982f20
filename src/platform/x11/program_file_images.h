#pragma once

// Pictures named beside the program (the start and close pictures) are
// decoded from the file the program's files would read for that name: the
// user's state folder, or the data folder of an installed program. The
// decoder itself opens whatever path it is given.

#include <string>

#include "platform/image_decoder.h"
#include "platform/posix/png_decoder.h"
#include "platform/x11/user_state_files.h"

class ProgramFileImages : public ImageDecoder {
 public:
  explicit ProgramFileImages(const UserStateFiles& files) : files_(files) {}

  bool readPngSize(const std::string& path, int& width, int& height) override {
    return png_.readPngSize(files_.readPath(path), width, height);
  }
  bool decodePng(const std::string& path, Picture& out, int maxWidth, int maxHeight) override {
    return png_.decodePng(files_.readPath(path), out, maxWidth, maxHeight);
  }

 private:
  const UserStateFiles& files_;
  PngDecoder png_;
};
