#pragma once

// Control of the emulated panel that stands behind the libusb-0.1 functions.
// Tests drive it in-process; a preloaded build reads its set-up from the
// environment (PANELSIM_DIR, PANELSIM_STATUS, PANELSIM_DEVICES, PANELSIM_FAIL,
// PANELSIM_TIMING, PANELSIM_ACCESS).

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace panelsim {

// Which transfer of a command a fault hits.
enum class Stage { Cbw, Data, Zlp, Reply, Csw };

enum class Fault {
  Fail,     // the transfer returns an I/O error; a write aborts the command
  Short,    // fewer bytes than asked; a write aborts the command
  Timeout,  // nothing moves until the time-out; the command is aborted
  Stall,    // the panel stalls the transfer; the command is aborted
  Missing,  // a read finds nothing (time-out) but the command goes on: a
            // status wrapper not delivered stays due for the next read
  FailedStatus,  // the status wrapper arrives but reports failure (status 1),
                 // although the panel carried the command out
};

struct FaultRule {
  Stage stage = Stage::Data;
  int code = -1;  // only commands with this command code; -1 any
  int nth = 0;    // only the nth matching transfer (from 1); 0 every one
  Fault fault = Fault::Fail;
};

// One command as the panel saw it.
struct Command {
  int opcode = 0;
  int code = 0;
  std::uint32_t address = 0;
  std::uint32_t length = 0;  // announced data length
  std::uint32_t data = 0;    // data bytes received
  int dataWrites = 0;        // transfers that carried the data
  bool ok = false;           // the panel accepted and carried it out
  bool received = true;      // false: the wrapper's write failed on the way
  std::string violation;     // what broke the protocol; empty when nothing did
  std::array<std::uint8_t, 31> wrapper{};  // as received

  bool operator==(const Command&) const = default;
};

enum class Timing {
  Real,     // each call returns when a real panel would have answered
  Instant,  // each call returns at once; the time it would take is only counted
};

// Back to an empty bus with no devices, no faults and no output directory;
// what the devices had not yet written goes to that directory first. The
// timing stays as it is.
void reset();

// Real by default, or as PANELSIM_TIMING says (real or instant) as the
// program loads; tests set instant, so that nothing waits on the wall clock.
void setTiming(Timing timing);
// "real" or "instant"; false, changing nothing, for anything else.
bool parseTiming(const std::string& text, Timing& timing);
// The emulated bus's clock: with instant timing, what the transfers since
// the last reset would have taken, waits for the panel included; with real
// timing, the steady clock.
std::chrono::nanoseconds busTime();

// Plugs in a device and returns its index (0, 1, ... in plug order).
int plug(std::uint16_t vendorId = 0x0312, std::uint16_t productId = 0x000A);
void unplug(int device);

// Another program holds the interface: claiming it is refused.
void setInterfaceHeldElsewhere(int device, bool held);
// Opening the device is refused, as for a device node the user may not read.
void setOpenRefused(int device, bool refused);
// The user may read the device node but not write it: libusb-0.1 then opens
// it read-only, and usbfs refuses every request on such a handle with EPERM
// (setting the configuration, claiming the interface, transfers).
void setWriteRefused(int device, bool refused);
// Setting the configuration is refused.
void setConfigurationRefused(int device, bool refused);

// Byte 0 of the next status reply; reported once, then cleared.
void setStatus(int device, std::uint8_t status);

void addFault(const FaultRule& rule);
// Parses "STAGE[#CODE][@N]:FAULT[,...]", e.g. "data@2:short" or "zlp#101:fail";
// false, adding nothing, for anything else.
bool parseFaults(const std::string& text, std::vector<FaultRule>& rules);
// What PANELSIM_FAIL must look like, for the line that refuses a mistyped one.
extern const char* const kFaultSyntax;
// PANELSIM_ACCESS, what the user may do with every device node: "read-write"
// (the default), "read-only" (see setWriteRefused) or "none" (see
// setOpenRefused); false for anything else.
enum class NodeAccess { ReadWrite, ReadOnly, None };
bool parseNodeAccess(const std::string& text, NodeAccess& access);

// The device's commands in order, each repeat written out; the last may be
// in hand, not yet finished by its status wrapper read.
std::vector<Command> transcript(int device);
// How many commands the device has seen; cheaper than the transcript.
std::size_t commandCount(int device);

// Every protocol violation any device recorded since the last call, resets
// included, as "code C at 0xADDRESS: what", oldest first; then forgets them.
std::vector<std::string> takeViolations();

// What the panel shows (1600 x 1200 gray, top row first), empty before the
// first update that shows a frame; and how many such updates there were.
std::vector<std::uint8_t> shownImage(int device);
int shownCount(int device);

// Raw panel memory of the slot at `base` (4 bands of 480000 bytes).
std::vector<std::uint8_t> slotMemory(int device, std::uint32_t base);

// Where transcript.jsonl and panel.png go; empty for nowhere. The
// transcript is written as commands finish, a repeat line when its repeat
// ends; the picture at most a few times a second, and on closing.
void setOutputDirectory(const std::string& dir);

}  // namespace panelsim
