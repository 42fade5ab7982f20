#pragma once

// The emulated bus: its devices, the fault rules, its clock and where output
// goes. One lock guards it all, since the program calls libusb from two
// threads; nobody waits on the clock while holding it.

#include <usb.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "panel_device.h"
#include "timeline.h"

namespace panelsim {

struct Emulator {
  Emulator();

  std::mutex mutex;
  bool configured = false;  // by a test, or else from the environment at usb_init
  bool busFound = false;
  struct usb_bus bus {};
  Timeline clock;
  std::vector<std::unique_ptr<PanelDevice>> everPlugged;  // kept while a handle refers to one
  std::vector<PanelDevice*> devices;                      // since the last reset, by index
  struct Rule {
    FaultRule rule;
    int seen = 0;
  };
  std::vector<Rule> faults;
  std::string outputDir;
  // What of a device has gone to the output directory.
  struct Published {
    std::size_t lines = 0;  // transcript lines written
    int shown = 0;          // shown frames the picture has been told of
    bool pictureDue = false;
    std::optional<Nanoseconds> pictureAt;  // when the picture was last written
  };
  std::vector<Published> published;     // by device index
  std::vector<std::string> violations;  // published, not yet taken; kept over resets

  std::optional<Fault> checkFault(Stage stage, int code);
  PanelDevice* device(int index);
  void configureFromEnvironment();
  int plug(std::uint16_t vendorId, std::uint16_t productId);
  // Hands the device's news on: its violations to `violations`, its final
  // transcript lines and, when it is due, its picture to the output
  // directory. Closing writes the lines and the picture still held back.
  void publish(PanelDevice& d, bool closing = false);
};

// The process's emulator, locked while the guard lives.
struct Locked {
  Locked();
  Emulator* operator->() { return &emu; }
  Emulator& emu;
  std::lock_guard<std::mutex> guard;
};

}  // namespace panelsim
