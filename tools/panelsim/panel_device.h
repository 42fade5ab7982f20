#pragma once

// One emulated panel: the command parser, the panel memory with its three
// slots, the status byte, what it shows, the transcript of its commands, and
// how long each transfer takes on the bus's timeline.

#include <usb.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/panel_protocol.h"
#include "panelsim.h"
#include "timeline.h"
#include "transcript.h"

namespace panelsim {

// Decides whether a transfer of `stage` for command code `code` fails.
using FaultCheck = std::function<std::optional<Fault>(Stage stage, int code)>;

class PanelDevice {
 public:
  PanelDevice(std::uint16_t vendorId, std::uint16_t productId, int number, Timeline& clock);

  // One bulk transfer from the host, as usb_bulk_write and usb_bulk_read
  // answer it, taking its time on the clock. A transfer that times out takes
  // `timeoutMs`.
  int write(const std::uint8_t* bytes, int size, int timeoutMs, const FaultCheck& faults);
  int read(std::uint8_t* bytes, int size, int timeoutMs, const FaultCheck& faults);
  // Pulled out: a command in hand goes to the transcript as it stands.
  void unplug();

  struct usb_device usb {};
  bool plugged = true;
  bool heldElsewhere = false;
  bool openRefused = false;
  bool writeRefused = false;
  bool configurationRefused = false;
  bool claimed = false;
  int openHandles = 0;  // a reset frees the device once none is left
  std::uint8_t pendingStatus = 0;

  Transcript transcript;  // finished commands
  // Refused commands as "code C at 0xADDRESS: what", not yet handed on.
  std::vector<std::string> violations;
  // The transcript with the command in hand, as it stands, at its end.
  std::vector<Command> commands() const;
  std::size_t commandCount() const {
    return transcript.commandCount() + (phase_ != Phase::Idle ? 1 : 0);
  }
  // What the panel shows as a picture (see panelsim::shownImage), rendered
  // when asked for: most shown frames are never looked at.
  std::vector<std::uint8_t> shownPicture() const;
  int shownCount = 0;

  const std::uint8_t* slot(std::uint32_t base) const;

 private:
  // Where the panel is in the exchange of the command in hand: one command at
  // a time, each ending with its status wrapper read.
  enum class Phase { Idle, DataOut, AwaitZlp, ReplyIn, StatusIn };

  int answerWrite(const std::uint8_t* bytes, int size, Stage stage, const FaultCheck& faults);
  int answerRead(std::uint8_t* bytes, int size, Stage stage, const FaultCheck& faults);
  bool replyReadyWithin(int timeoutMs);
  void takeTime(Stage stage, int result, int timeoutMs);
  const char* unfinishedCommand() const;
  int writeCommand(const std::uint8_t* bytes, int size);
  int writeData(const std::uint8_t* bytes, int size);
  int writeZlp();
  int readReply(std::uint8_t* bytes, int size);
  int readStatus(std::uint8_t* bytes, int size, bool reportFailure = false);
  int injectWrite(Fault fault, Stage stage, const std::uint8_t* bytes, int size);
  int injectRead(Fault fault, Stage stage, std::uint8_t* bytes, int size);
  void recordUnreceived(const std::uint8_t* bytes, int size);
  int stall(const std::string& violation);
  int strayRead();
  void finish(const std::string& violation = {});
  void carryOut();
  void show(std::uint32_t base, bool fourBit);
  std::uint8_t* slotFor(std::uint32_t address);
  void noteWritten(std::uint32_t address, std::size_t size);

  Timeline& clock_;
  Nanoseconds busyUntil_ = Nanoseconds::zero();  // the end of the waveforms under way
  Phase phase_ = Phase::Idle;
  Command current_;  // the command in hand, not yet in the transcript
  std::uint8_t tag_[4] = {};
  std::vector<std::uint8_t> staged_;
  std::vector<std::uint8_t> shownFrame_;  // the frame shown last, bands joined
  bool shownFourBit_ = false;
  std::uint32_t shownBase_ = 0;  // the slot the frame shown last came from
  struct Slot {
    std::uint32_t base;
    std::vector<std::uint8_t> bytes;
    // Bands written since this slot was last shown: an update of the same
    // slot copies only those into the frame shown.
    unsigned unshownBands = ~0u;
  };
  Slot slots_[3] = {{panel::normalAddr, std::vector<std::uint8_t>(panel::kSlotSize)},
                    {panel::startImageAddr, std::vector<std::uint8_t>(panel::kSlotSize)},
                    {panel::closeImageAddr, std::vector<std::uint8_t>(panel::kSlotSize)}};
};

}  // namespace panelsim
