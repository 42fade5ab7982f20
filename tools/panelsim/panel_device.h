#pragma once

// One emulated panel: the command parser, the panel memory with its three
// slots, the status byte, what it shows, and the transcript of its commands.

#include <usb.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "device/panel_protocol.h"
#include "panelsim.h"

namespace panelsim {

// Decides whether a transfer of `stage` for command code `code` fails.
using FaultCheck = std::function<std::optional<Fault>(Stage stage, int code)>;

class PanelDevice {
 public:
  PanelDevice(std::uint16_t vendorId, std::uint16_t productId, int number);

  int write(const std::uint8_t* bytes, int size, const FaultCheck& faults);
  int read(std::uint8_t* bytes, int size, const FaultCheck& faults);

  struct usb_device usb {};
  bool plugged = true;
  bool heldElsewhere = false;
  bool openRefused = false;
  bool configurationRefused = false;
  bool claimed = false;
  int openHandles = 0;  // a reset frees the device once none is left
  std::uint8_t pendingStatus = 0;

  std::vector<Command> transcript;
  std::vector<std::uint8_t> shown;
  int shownCount = 0;

  const std::uint8_t* slot(std::uint32_t base) const;

 private:
  enum class Phase { Command, DataOut, DataIn, Status };

  int writeCommand(const std::uint8_t* bytes, int size);
  int writeData(const std::uint8_t* bytes, int size);
  int readReply(std::uint8_t* bytes, int size);
  int readStatus(std::uint8_t* bytes, int size);
  int injectWrite(Fault fault, Stage stage, int size);
  int injectRead(Fault fault, Stage stage, std::uint8_t* bytes, int size);
  bool accept(const std::uint8_t* bytes, int size);
  void finish(bool ok);
  void carryOut();
  void show(std::uint32_t base, bool fourBit);
  std::uint8_t* slotFor(std::uint32_t address, std::uint32_t length);

  Phase phase_ = Phase::Command;
  Command current_;
  bool pending_ = false;  // current_ not yet in the transcript
  std::uint8_t tag_[4] = {};
  std::vector<std::uint8_t> staged_;
  struct Slot {
    std::uint32_t base;
    std::vector<std::uint8_t> bytes;
  };
  Slot slots_[3] = {{panel::normalAddr, std::vector<std::uint8_t>(panel::kSlotSize)},
                    {panel::startImageAddr, std::vector<std::uint8_t>(panel::kSlotSize)},
                    {panel::closeImageAddr, std::vector<std::uint8_t>(panel::kSlotSize)}};
};

}  // namespace panelsim
