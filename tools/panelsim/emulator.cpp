/*
 * Holds the one emulator behind the panelsim API. Every public function takes the Locked guard, so
 * the host's two libusb threads and a test's calls see one consistent bus. Settings come either
 * from PANELSIM_* variables, which a load-time constructor validates so later readers can ignore
 * parse results, or from a test's calls, which set `configured` so the environment is skipped.
 * publish moves each device's violations, new transcript lines and, at most every 250 ms unless
 * closing, its picture to the output directory. reset publishes everything, then drops all but
 * violations and the devices a handle still refers to.
 */
#include "emulator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "panelview/frame_view.h"
#include "panelview/png_gray.h"

namespace panelsim {
namespace {

// panel.png is rewritten at most this often: a busy program shows many
// frames a second, and each picture is 1600 x 1200 pixels to encode.
constexpr Nanoseconds kPictureInterval = std::chrono::milliseconds(250);

// Never destroyed: the write of what is pending when the library unloads
// comes after the destructors of static objects.
Emulator& instance() {
  static Emulator* emu = new Emulator;
  return *emu;
}

// Unset or empty gives the fallback. Trailing text or a value outside 0..255 prints a warning and
// also gives the fallback, so PANELSIM_DEVICES=300 runs one panel.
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

// `guard` is declared after `emu`, so the lock is taken on a mutex that is already bound.
Locked::Locked() : emu(instance()), guard(emu.mutex) {}

// Only these exact names match; `access` is left unchanged on failure.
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

// A mistyped setting would run another panel than its user believes: refuse
// it as the program loads, before it does anything.
__attribute__((constructor)) static void refuseMistypedSettings() {
  // An empty PANELSIM_FAIL parses as no rules and passes, and an empty PANELSIM_TIMING is skipped,
  // but an empty PANELSIM_ACCESS matches no name and ends the program. std::_Exit ends at once,
  // without running exit handlers.
  const char* fail = std::getenv("PANELSIM_FAIL");
  std::vector<FaultRule> rules;
  if (fail && !parseFaults(fail, rules)) {
    std::fprintf(stderr, "panelsim: PANELSIM_FAIL=%s is not %s\n", fail, kFaultSyntax);
    std::_Exit(2);
  }
  const char* timing = std::getenv("PANELSIM_TIMING");
  Timing parsedTiming;
  if (timing && *timing && !parseTiming(timing, parsedTiming)) {
    std::fprintf(stderr, "panelsim: PANELSIM_TIMING=%s is not real or instant\n", timing);
    std::_Exit(2);
  }
  const char* access = std::getenv("PANELSIM_ACCESS");
  NodeAccess parsedAccess{};
  if (access && !parseNodeAccess(access, parsedAccess)) {
    std::fprintf(stderr, "panelsim: PANELSIM_ACCESS=%s is not read-write, read-only or none\n", access);
    std::_Exit(2);
  }
}

// What a normal exit that left the device open has not written yet. A thread
// killed while it held the lock (Windows ends the others first) must not
// hang the exit: then it is left unwritten, as in a crash.
__attribute__((destructor)) static void writePendingOutput() {
  Emulator& e = instance();
  // try_to_lock gives up instead of waiting on a lock held by a thread that is gone.
  std::unique_lock<std::mutex> lock(e.mutex, std::try_to_lock);
  if (!lock.owns_lock()) return;
  for (PanelDevice* d : e.devices) e.publish(*d, true);
}

Emulator::Emulator() {
  Timing timing = Timing::Real;
  // The result of parseTiming is ignored because the load-time check has already ended the program
  // on bad text.
  if (const char* v = std::getenv("PANELSIM_TIMING"); v && *v) parseTiming(v, timing);  // checked at load
  clock.setTiming(timing);
}

bool parseTiming(const std::string& text, Timing& timing) {
  if (text == "real") {
    timing = Timing::Real;
  } else if (text == "instant") {
    timing = Timing::Instant;
  } else {
    return false;
  }
  return true;
}

// Rules are tried in order. A rule matches on its stage, and on its code unless the code is
// negative. Each match counts, even when it does not fire. nth 0 fires on every match, otherwise
// only on the nth: "data@3:stall" stalls the third data transfer only. The first rule that fires
// returns, so later rules do not count that call.
std::optional<Fault> Emulator::checkFault(Stage stage, int code) {
  for (Rule& r : faults) {
    if (r.rule.stage != stage || (r.rule.code >= 0 && r.rule.code != code)) continue;
    ++r.seen;
    if (r.rule.nth == 0 || r.rule.nth == r.seen) return r.rule.fault;
  }
  return std::nullopt;
}

// An index out of range gives nullptr, so each setter below ignores a bad index without complaint.
PanelDevice* Emulator::device(int index) {
  return index >= 0 && index < static_cast<int>(devices.size()) ? devices[index] : nullptr;
}

// everPlugged owns the device and devices holds a plain pointer. published grows in step, so
// published[index] always belongs to devices[index].
int Emulator::plug(std::uint16_t vendorId, std::uint16_t productId) {
  const int index = static_cast<int>(devices.size());
  everPlugged.push_back(std::make_unique<PanelDevice>(vendorId, productId, index + 1, clock));
  devices.push_back(everPlugged.back().get());
  published.emplace_back();
  return index;
}

// Without any variables this gives one read-write panel with status 0 and no faults. The rules are
// appended to the ones already set.
void Emulator::configureFromEnvironment() {
  configured = true;
  if (const char* dir = std::getenv("PANELSIM_DIR")) outputDir = dir;
  const int count = envNumber("PANELSIM_DEVICES", 1);
  const int status = envNumber("PANELSIM_STATUS", 0);
  NodeAccess access = NodeAccess::ReadWrite;
  if (const char* a = std::getenv("PANELSIM_ACCESS")) parseNodeAccess(a, access);  // checked at load
  for (int i = 0; i < count; ++i) {
    const int index = plug(panel::kVendorId, panel::kProductId);
    devices[index]->pendingStatus = static_cast<std::uint8_t>(status);
    devices[index]->openRefused = access == NodeAccess::None;
    devices[index]->writeRefused = access == NodeAccess::ReadOnly;
  }
  std::vector<FaultRule> rules;
  if (const char* fail = std::getenv("PANELSIM_FAIL")) parseFaults(fail, rules);  // checked at load
  for (const FaultRule& r : rules) faults.push_back({r, 0});
}

// The device is found by address. One that is no longer in `devices` was plugged before the last
// reset: only its violations are dropped.
void Emulator::publish(PanelDevice& d, bool closing) {
  std::size_t index = 0;
  while (index < devices.size() && devices[index] != &d) ++index;
  if (index == devices.size()) {
    d.violations.clear();  // a device of before the last reset
    return;
  }
  violations.insert(violations.end(), d.violations.begin(), d.violations.end());
  d.violations.clear();
  if (closing) d.transcript.close();
  Published& p = published[index];
  const std::size_t lines = d.transcript.finalLines();
  // p.lines is advanced below even with no output directory, so lines from before a directory is
  // set are never written.
  if (!outputDir.empty() && p.lines < lines) {
    if (std::FILE* f = std::fopen((outputDir + "/transcript.jsonl").c_str(), "a")) {
      for (std::size_t i = p.lines; i < lines; ++i) {
        std::fputs(jsonLine(d.transcript.lines()[i]).c_str(), f);
      }
      std::fclose(f);
    }
  }
  p.lines = lines;
  // pictureDue stays set until the picture is written, so a frame shown inside the interval is
  // still written at a later publish.
  p.pictureDue = p.pictureDue || d.shownCount != p.shown;
  p.shown = d.shownCount;
  const Nanoseconds now = clock.now();
  // The first picture is written at once. After that, a frame shown at 100 ms waits for a publish
  // at 250 ms or more, or for closing.
  const bool waited = !p.pictureAt || now - *p.pictureAt >= kPictureInterval;
  if (p.pictureDue && !outputDir.empty() && (closing || waited)) {
    panelview::writeGrayPng(outputDir + "/panel.png", d.shownPicture(), panelview::kWidth,
                            panelview::kHeight);
    p.pictureDue = false;
    p.pictureAt = now;
  }
}

// Publishes every device as closing first, so nothing is lost. Violations survive; `configured` is
// set so that usb_init does not read the environment again.
void reset() {
  Locked e;
  for (PanelDevice* d : e->devices) e->publish(*d, true);
  // Devices from earlier resets still held by a handle are included, so those handles now see a
  // device that is gone.
  for (auto& d : e->everPlugged) d->plugged = false;
  // Devices no handle refers to go, so that a long run of resets stays small.
  std::erase_if(e->everPlugged, [](const auto& d) { return d->openHandles == 0; });
  e->devices.clear();
  e->faults.clear();
  e->published.clear();
  e->outputDir.clear();
  // Clears the bus's list, so it no longer points into devices about to be erased.
  e->bus.devices = nullptr;
  e->configured = true;
  e->clock.restart();
}

void setTiming(Timing timing) {
  Locked e;
  e->clock.setTiming(timing);
}

std::chrono::nanoseconds busTime() {
  Locked e;
  return e->clock.now();
}

// Setting `configured` keeps a later usb_init from adding the environment's panels next to this
// one.
int plug(std::uint16_t vendorId, std::uint16_t productId) {
  Locked e;
  e->configured = true;
  return e->plug(vendorId, productId);
}

void unplug(int device) {
  Locked e;
  if (PanelDevice* d = e->device(device)) {
    d->unplug();
    // Published as closing, so the transcript and picture are written when the device goes.
    e->publish(*d, true);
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

// Leaves the list empty, so each violation is handed out once.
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
  // Empty when there is no such device or no slot at `base`.
  return s ? std::vector<std::uint8_t>(s, s + 4 * 480000) : std::vector<std::uint8_t>{};
}

void setOutputDirectory(const std::string& dir) {
  Locked e;
  // A directory set by a test also stops usb_init from configuring from the environment.
  e->configured = true;
  e->outputDir = dir;
}

}  // namespace panelsim
