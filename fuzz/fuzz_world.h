#pragma once

// A clean process for fuzz inputs (see ScratchProcess): the sim platform with
// the executable in a fresh temporary directory, undone when it goes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/scratch_process.h"

class FuzzWorld : public ScratchProcess {
 public:
  // One world for the whole run, made at the first call: a fresh sim platform
  // costs more than most inputs, so targets that change only the session and
  // their own files share it.
  static FuzzWorld& shared();

  // Puts `size` bytes beside the executable as `name`.
  void put(const std::string& name, const std::uint8_t* data, std::size_t size) const;
};

// The session's buffers and log, and one fresh emulated panel plugged in and
// opened; the bus is empty again when it goes.
class OpenPanel {
 public:
  OpenPanel();
  ~OpenPanel();
  OpenPanel(const OpenPanel&) = delete;
  OpenPanel& operator=(const OpenPanel&) = delete;
};
