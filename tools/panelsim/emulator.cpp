#include "emulator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "panelview/frame_view.h"
#include "panelview/png_gray.h"

namespace panelsim {
namespace {

Emulator& instance() {
  static Emulator emu;
  return emu;
}

std::string jsonLine(const Command& c) {
  char fields[160];
  std::snprintf(fields, sizeof fields,
                "{\"opcode\":%d,\"code\":%d,\"address\":%u,\"length\":%u,\"data\":%u,\"ok\":%s",
                c.opcode, c.code, c.address, c.length, c.data, c.ok ? "true" : "false");
  std::string line = fields;
  if (!c.received) line += ",\"received\":false";
  if (!c.violation.empty()) line += ",\"violation\":\"" + c.violation + "\"";
  return line + "}\n";
}

std::string violationLine(const Command& c) {
  char head[48];
  std::snprintf(head, sizeof head, "code %d at 0x%X: ", c.code, c.address);
  return head + c.violation;
}

int envNumber(const char* name, int fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  long n = std::strtol(v, &end, 0);
  if (*end != '\0' || n < 0 || n > 255) {
    std::fprintf(stderr, "panelsim: ignoring %s=%s\n", name, v);
    return fallback;
  }
  return static_cast<int>(n);
}

}  // namespace

Locked::Locked() : emu(instance()), guard(emu.mutex) {}

bool parseNodeAccess(const std::string& text, NodeAccess& access) {
  static constexpr std::pair<const char*, NodeAccess> kNames[] = {
      {"read-write", NodeAccess::ReadWrite}, {"read-only", NodeAccess::ReadOnly}, {"none", NodeAccess::None}};
  for (const auto& [name, value] : kNames) {
    if (text == name) {
      access = value;
      return true;
    }
  }
  return false;
}

// A mistyped fault list or node access would run a panel other than the one
// its user believes in: refuse it as the program loads, before it does anything.
__attribute__((constructor)) static void refuseMistypedSetup() {
  const char* fail = std::getenv("PANELSIM_FAIL");
  std::vector<FaultRule> rules;
  if (fail && !parseFaults(fail, rules)) {
    std::fprintf(stderr, "panelsim: PANELSIM_FAIL=%s is not %s\n", fail, kFaultSyntax);
    std::_Exit(2);
  }
  const char* access = std::getenv("PANELSIM_ACCESS");
  NodeAccess parsed{};
  if (access && !parseNodeAccess(access, parsed)) {
    std::fprintf(stderr, "panelsim: PANELSIM_ACCESS=%s is not read-write, read-only or none\n", access);
    std::_Exit(2);
  }
}

std::optional<Fault> Emulator::checkFault(Stage stage, int code) {
  for (Rule& r : faults) {
    if (r.rule.stage != stage || (r.rule.code >= 0 && r.rule.code != code)) continue;
    ++r.seen;
    if (r.rule.nth == 0 || r.rule.nth == r.seen) return r.rule.fault;
  }
  return std::nullopt;
}

PanelDevice* Emulator::device(int index) {
  return index >= 0 && index < static_cast<int>(devices.size()) ? devices[index] : nullptr;
}

void Emulator::configureFromEnvironment() {
  configured = true;
  if (const char* dir = std::getenv("PANELSIM_DIR")) outputDir = dir;
  const int count = envNumber("PANELSIM_DEVICES", 1);
  const int status = envNumber("PANELSIM_STATUS", 0);
  NodeAccess access = NodeAccess::ReadWrite;
  if (const char* a = std::getenv("PANELSIM_ACCESS")) parseNodeAccess(a, access);  // checked at load
  for (int i = 0; i < count; ++i) {
    everPlugged.push_back(std::make_unique<PanelDevice>(0x0312, 0x000A, i + 1));
    devices.push_back(everPlugged.back().get());
    devices.back()->pendingStatus = static_cast<std::uint8_t>(status);
    devices.back()->openRefused = access == NodeAccess::None;
    devices.back()->writeRefused = access == NodeAccess::ReadOnly;
    written.push_back(0);
  }
  std::vector<FaultRule> rules;
  if (const char* fail = std::getenv("PANELSIM_FAIL")) parseFaults(fail, rules);  // checked at load
  for (const FaultRule& r : rules) faults.push_back({r, 0});
}

void Emulator::publish(PanelDevice& d, int shownBefore) {
  std::size_t index = 0;
  while (index < devices.size() && devices[index] != &d) ++index;
  if (index == devices.size()) return;
  std::FILE* f = nullptr;
  if (!outputDir.empty() && written[index] < d.transcript.size()) {
    f = std::fopen((outputDir + "/transcript.jsonl").c_str(), "a");
  }
  for (std::size_t i = written[index]; i < d.transcript.size(); ++i) {
    const Command& c = d.transcript[i];
    if (!c.violation.empty()) violations.push_back(violationLine(c));
    if (f) std::fputs(jsonLine(c).c_str(), f);
  }
  if (f) std::fclose(f);
  written[index] = d.transcript.size();
  if (!outputDir.empty() && d.shownCount != shownBefore) {
    panelview::writeGrayPng(outputDir + "/panel.png", d.shownPicture(), panelview::kWidth,
                            panelview::kHeight);
  }
}

void reset() {
  Locked e;
  for (auto& d : e->everPlugged) d->plugged = false;
  // Devices no handle refers to go, so that a long run of resets stays small.
  std::erase_if(e->everPlugged, [](const auto& d) { return d->openHandles == 0; });
  e->devices.clear();
  e->faults.clear();
  e->written.clear();
  e->outputDir.clear();
  e->bus.devices = nullptr;
  e->configured = true;
}

int plug(std::uint16_t vendorId, std::uint16_t productId) {
  Locked e;
  e->configured = true;
  const int index = static_cast<int>(e->devices.size());
  e->everPlugged.push_back(std::make_unique<PanelDevice>(vendorId, productId, index + 1));
  e->devices.push_back(e->everPlugged.back().get());
  e->written.push_back(0);
  return index;
}

void unplug(int device) {
  Locked e;
  if (PanelDevice* d = e->device(device)) {
    d->unplug();
    e->publish(*d, d->shownCount);
  }
}

void setInterfaceHeldElsewhere(int device, bool held) {
  Locked e;
  if (PanelDevice* d = e->device(device)) d->heldElsewhere = held;
}

void setOpenRefused(int device, bool refused) {
  Locked e;
  if (PanelDevice* d = e->device(device)) d->openRefused = refused;
}

void setWriteRefused(int device, bool refused) {
  Locked e;
  if (PanelDevice* d = e->device(device)) d->writeRefused = refused;
}

void setConfigurationRefused(int device, bool refused) {
  Locked e;
  if (PanelDevice* d = e->device(device)) d->configurationRefused = refused;
}

void setStatus(int device, std::uint8_t status) {
  Locked e;
  if (PanelDevice* d = e->device(device)) d->pendingStatus = status;
}

void addFault(const FaultRule& rule) {
  Locked e;
  e->faults.push_back({rule, 0});
}

std::vector<Command> transcript(int device) {
  Locked e;
  PanelDevice* d = e->device(device);
  return d ? d->commands() : std::vector<Command>{};
}

std::vector<std::string> takeViolations() {
  Locked e;
  return std::exchange(e->violations, {});
}

std::size_t commandCount(int device) {
  Locked e;
  PanelDevice* d = e->device(device);
  return d ? d->commandCount() : 0;
}

std::vector<std::uint8_t> shownImage(int device) {
  Locked e;
  PanelDevice* d = e->device(device);
  return d ? d->shownPicture() : std::vector<std::uint8_t>{};
}

int shownCount(int device) {
  Locked e;
  PanelDevice* d = e->device(device);
  return d ? d->shownCount : 0;
}

std::vector<std::uint8_t> slotMemory(int device, std::uint32_t base) {
  Locked e;
  PanelDevice* d = e->device(device);
  const std::uint8_t* s = d ? d->slot(base) : nullptr;
  return s ? std::vector<std::uint8_t>(s, s + 4 * 480000) : std::vector<std::uint8_t>{};
}

void setOutputDirectory(const std::string& dir) {
  Locked e;
  e->configured = true;
  e->outputDir = dir;
}

}  // namespace panelsim
