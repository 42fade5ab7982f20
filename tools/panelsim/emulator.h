#pragma once

// The emulated bus: its devices, the fault rules and where output goes. One
// lock guards it all, since the program calls libusb from two threads.

#include <usb.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "panel_device.h"

namespace panelsim {

struct Emulator {
  std::mutex mutex;
  bool configured = false;  // by a test, or else from the environment at usb_init
  bool busFound = false;
  struct usb_bus bus {};
  std::vector<std::unique_ptr<PanelDevice>> everPlugged;  // kept while a handle refers to one
  std::vector<PanelDevice*> devices;                      // since the last reset, by index
  struct Rule {
    FaultRule rule;
    int seen = 0;
  };
  std::vector<Rule> faults;
  std::string outputDir;
  std::vector<std::size_t> written;  // transcript entries already published, per device
  std::vector<std::string> violations;  // published, not yet taken; kept over resets

  std::optional<Fault> checkFault(Stage stage, int code);
  PanelDevice* device(int index);
  void configureFromEnvironment();
  // Hands the device's new transcript entries on: their violations to
  // `violations`, their lines and a changed picture to the output directory.
  void publish(PanelDevice& d, int shownBefore);
};

// The process's emulator, locked while the guard lives.
struct Locked {
  Locked();
  Emulator* operator->() { return &emu; }
  Emulator& emu;
  std::lock_guard<std::mutex> guard;
};

}  // namespace panelsim
