/*
 * Carries out one control line: the verb is the text before the first space, the argument
 * everything after it. "fail" and "timing" act on the emulator as a whole and work before any host
 * connects; every other verb needs the usbredir device.
 */
#include "control_channel.h"

#include <cstdlib>
#include <vector>

#include "emulator.h"

namespace panelsim {
namespace {

// Base 0, so "0x10" and "010" are read as hex and octal. The empty check is needed because strtol
// on "" leaves `end` at the terminator and would pass.
bool parseCount(const std::string& text, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 0);
  if (text.empty() || *end != '\0' || v < 0 || v > 1000000) return false;
  out = static_cast<int>(v);
  return true;
}

// The rules are parsed into a local list first, so a bad list leaves the current faults untouched.
// An empty argument clears every rule, and each new rule starts with a match count of 0.
std::string setFaults(const std::string& text) {
  std::vector<FaultRule> rules;
  if (!text.empty() && !parseFaults(text, rules)) return std::string("error: not ") + kFaultSyntax;
  Locked e;
  e->faults.clear();
  for (const FaultRule& r : rules) e->faults.push_back({r, 0});
  return "ok";
}

std::string setStatusByte(const std::string& text, UsbRedirDevice& device) {
  int status = 0;
  // parseCount allows up to 1000000; a status must also fit in one byte.
  if (!parseCount(text, status) || status > 255) return "error: status takes a byte";
  return device.setStatus(static_cast<std::uint8_t>(status)) ? "ok" : "error: no panel plugged in";
}

}  // namespace

std::string runControlCommand(const std::string& line, UsbRedirDevice* device) {
  // With no space, substr(0, npos) keeps the whole line as the verb and the argument stays empty.
  const auto space = line.find(' ');
  const std::string verb = line.substr(0, space);
  const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
  if (verb == "fail") return setFaults(argument);
  if (verb == "timing") {
    Timing timing;
    if (!parseTiming(argument, timing)) return "error: timing is real or instant";
    setTiming(timing);
    return "ok";
  }
  if (!device) return "error: no host connected";
  if (verb == "status") return setStatusByte(argument, *device);
  if (verb == "unplug") return device->unplug() ? "ok" : "error: no panel plugged in";
  if (verb == "plug") return device->plug() ? "ok" : "error: a panel is plugged in";
  if (verb == "unplug-at-out") {
    int n = 0;
    // A count of 0 is refused, so the count starts from 1.
    if (!parseCount(argument, n) || n == 0) return "error: unplug-at-out takes a count from 1";
    device->unplugAtOutTransfer(n);
    return "ok";
  }
  if (verb == "flush") {
    device->flush();
    return "ok";
  }
  return "error: unknown command '" + verb + "'";
}

}  // namespace panelsim
