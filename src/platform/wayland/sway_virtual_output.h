#pragma once

#include <string>

#include "platform/wayland/sway_ipc.h"

// A virtual output of sway's for the extension display, over its IPC: made on
// the first attach (create_output), given a size and a place right of the
// rightmost other output, and taken off the desktop on detach and at the
// end. sway 1.7 cannot remove an output it made, so a detached one stays,
// disabled, and the next attach uses it again.
class SwayVirtualOutput {
 public:
  SwayVirtualOutput() = default;
  ~SwayVirtualOutput();
  SwayVirtualOutput(const SwayVirtualOutput&) = delete;
  SwayVirtualOutput& operator=(const SwayVirtualOutput&) = delete;

  // False where sway's IPC does not answer; error() says why.
  bool ok() const { return ipc_.ok(); }
  const std::string& error() const { return error_.empty() ? ipc_.error() : error_; }

  // Puts the output on the desktop at this size, right of the rightmost
  // other output and level with its top; false with error() saying why.
  bool attach(int width, int height);
  // Takes it off the desktop; true when it is not on it.
  bool detach();
  bool attached() const { return attached_; }
  // sway's name of the output; empty before it was made.
  const std::string& name() const { return name_; }

 private:
  bool make();

  SwayIpc ipc_;
  std::string name_;
  bool attached_ = false;
  std::string error_;
};
