#pragma once

// A clean process for one fuzz input (see ScratchProcess): the sim platform with
// the executable in a fresh temporary directory, undone when it goes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/scratch_process.h"

class FuzzWorld : public ScratchProcess {
 public:
  // Puts `size` bytes beside the executable as `name`.
  void put(const std::string& name, const std::uint8_t* data, std::size_t size) const;
};

// A fuzz world with the session's buffers, its log and one emulated panel
// plugged in and opened; the bus is empty again when it goes.
class PanelWorld : public FuzzWorld {
 public:
  PanelWorld();
  ~PanelWorld();
};
