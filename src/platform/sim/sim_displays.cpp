/*
 * Test double for display settings: each Device holds its offered modes, a current and a stored
 * Settings, and a picture that makeCurrent() sizes to the current mode. changeDevice() and
 * changePrimary() both go through change(), which builds the target mode, checks it against the
 * offered list, then stores it, applies it, or both, as the flags say; applyStored() copies every
 * stored setting to current. Each interface call is appended to calls_ as a line of text, with
 * modes and flags rendered by describe() and describeFlags(), so tests can compare call logs.
 */
#include "platform/sim/sim_displays.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The fields that every listed mode carries; kSizeFields is the pair that, when both are given,
// makes a request a size request.
constexpr std::uint32_t kModeFields = DisplayMode::kBitsPerPel | DisplayMode::kPelsWidth |
                                      DisplayMode::kPelsHeight | DisplayMode::kDisplayFrequency;
constexpr std::uint32_t kSizeFields = DisplayMode::kPelsWidth | DisplayMode::kPelsHeight;
constexpr std::uint32_t kFrequency = 60;

// Renders only the fields the mode marks, in a fixed order, e.g. a modeList() mode gives "bpp=32
// w=800 h=600 freq=60".
std::string describe(const DisplayMode& m) {
  std::string s;
  char buf[64];
  auto add = [&](std::uint32_t field, const char* format, auto... values) {
    if (!(m.fields & field)) return;
    std::snprintf(buf, sizeof buf, format, values...);
    if (!s.empty()) s += ' ';
    s += buf;
  };
  add(DisplayMode::kPosition, "pos=%d,%d", m.positionX, m.positionY);
  add(DisplayMode::kBitsPerPel, "bpp=%u", m.bitsPerPel);
  add(DisplayMode::kPelsWidth, "w=%u", m.pelsWidth);
  add(DisplayMode::kPelsHeight, "h=%u", m.pelsHeight);
  add(DisplayMode::kDisplayFlags, "dflags=%u", m.displayFlags);
  add(DisplayMode::kDisplayFrequency, "freq=%u", m.displayFrequency);
  return s;
}

// Joins the set flags with '|' in this order; gives "0" when none of these four bits is set, so a
// log line always has a flags word.
std::string describeFlags(std::uint32_t flags) {
  std::string s;
  auto add = [&](std::uint32_t bit, const char* name) {
    if (!(flags & bit)) return;
    if (!s.empty()) s += '|';
    s += name;
  };
  add(kChangeUpdateRegistry, "UPDATEREGISTRY");
  add(kChangeGlobal, "GLOBAL");
  add(kChangeNoReset, "NORESET");
  add(kChangeReset, "RESET");
  return s.empty() ? "0" : s;
}

}  // namespace

SimDisplays::SimDisplays() {
  // The primary offers five sizes at 16 and 32 bits; setSize() then attaches it at 1920 x 1080,
  // now and in the store. The mirror never goes through setSize(), so it stays detached, and the
  // returned reference is used at once to set its id.
  addDevice(
      kPrimaryName, "Standard Display Adapter", true,
      modeList({{800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}, {1920, 1080}}, {16, 32}));
  setSize(kPrimaryName, 1920, 1080);
  addDevice(kMirrorName, kMirrorString, false, mirrorModes()).deviceId = kMirrorDeviceId;
}

std::vector<DisplayMode> SimDisplays::mirrorModes() {
  // Four sizes, each also turned on its side, at the default depth of 32 bits.
  return modeList({{800, 600}, {600, 800}, {1600, 1200}, {1200, 1600}});
}

std::vector<DisplayMode> SimDisplays::modeList(const std::vector<std::pair<int, int>>& sizes,
                                               const std::vector<int>& depths) {
  std::vector<DisplayMode> modes;
  // Sizes form the outer loop: sizes {a, b} with depths {16, 32} give a16, a32, b16, b32. No
  // position field is set.
  for (auto [w, h] : sizes) {
    for (int bpp : depths) {
      DisplayMode m;
      m.fields = kModeFields;
      m.bitsPerPel = static_cast<std::uint32_t>(bpp);
      m.pelsWidth = static_cast<std::uint32_t>(w);
      m.pelsHeight = static_cast<std::uint32_t>(h);
      m.displayFrequency = kFrequency;
      modes.push_back(m);
    }
  }
  return modes;
}

void SimDisplays::clearDevices() { devices_.clear(); }

void SimDisplays::removeDevice(const std::string& name) {
  // Removes every device with that name; nothing happens when none matches.
  std::erase_if(devices_, [&](const Device& d) { return d.name == name; });
}

SimDisplays::Device& SimDisplays::addDevice(const std::string& name,
                                            const std::string& deviceString, bool primary,
                                            std::vector<DisplayMode> modes) {
  Device d;
  d.name = name;
  d.deviceString = deviceString;
  d.primary = primary;
  d.modes = std::move(modes);
  devices_.push_back(std::move(d));
  // The reference points into devices_ and holds only until a later add or removal moves its
  // elements.
  return devices_.back();
}

SimDisplays::Device* SimDisplays::find(std::string_view name) {
  for (Device& d : devices_) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

// The first device marked primary wins. There is no fallback, since callers take a reference.
SimDisplays::Device& SimDisplays::primary() {
  for (Device& d : devices_) {
    if (d.primary) return d;
  }
  std::fputs("SimDisplays: no primary device\n", stderr);
  std::abort();
}

SimDisplays::Device& SimDisplays::mirror() {
  Device* d = find(kMirrorName);
  if (!d) {
    std::fputs("SimDisplays: no mirror device\n", stderr);
    std::abort();
  }
  return *d;
}

void SimDisplays::setSize(const std::string& name, int width, int height) {
  Device* d = find(name);
  if (!d) return;
  Settings s;
  s.attached = true;
  // The position field is included with its default values until place() moves it, and the mode is
  // fixed at 32 bits and 60 Hz whatever the device offers.
  s.mode.fields = DisplayMode::kPosition | kModeFields;
  s.mode.bitsPerPel = 32;
  s.mode.pelsWidth = static_cast<std::uint32_t>(width);
  s.mode.pelsHeight = static_cast<std::uint32_t>(height);
  s.mode.displayFrequency = kFrequency;
  d->stored = s;
  // Stored and current get the same setting, so a later applyStored() leaves this device as it is.
  makeCurrent(*d, s);
}

void SimDisplays::place(const std::string& name, int x, int y) {
  Device* d = find(name);
  if (!d) return;
  // Only the settings move, never the picture, and a detached device moves too.
  for (Settings* s : {&d->current, &d->stored}) {
    s->mode.positionX = x;
    s->mode.positionY = y;
  }
}

void SimDisplays::paint(const std::string& name,
                        const std::function<std::uint32_t(int, int)>& colour) {
  Device* d = find(name);
  if (!d) return;
  Picture& p = d->picture;
  // Paints the picture at its current size; a later size change clears it to black.
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) p.pixels[std::size_t(y) * p.width + x] = colour(x, y);
  }
}

void SimDisplays::refuseChanges(const std::string& name, DisplayChangeResult result) {
  // Passing kDisplayChangeSuccessful lifts the refusal, since change() refuses only on any other
  // result.
  if (Device* d = find(name)) d->forcedResult = result;
}

std::vector<std::string> SimDisplays::changes() const {
  std::vector<std::string> out;
  for (const std::string& c : calls_) {
    // Picks the changeDevice, changePrimary and applyStored lines by prefix.
    if (c.starts_with("change") || c.starts_with("apply")) out.push_back(c);
  }
  return out;
}

bool SimDisplays::enumDevice(std::uint32_t index, DisplayDevice& out) {
  // Logged before any check, so calls that fail appear in the log too.
  calls_.push_back("enumDevice " + std::to_string(index));
  if (index >= devices_.size()) return false;
  const Device& d = devices_[index];
  out = {};
  // Each text is cut to leave room for a NUL; the earlier `out = {}` zero-fills, so every copy
  // ends terminated.
  d.name.copy(out.name, sizeof out.name - 1);
  d.deviceString.copy(out.deviceString, sizeof out.deviceString - 1);
  d.deviceId.copy(out.deviceId, sizeof out.deviceId - 1);
  out.primary = d.primary;
  // Reports the current setting, not the stored one.
  out.attached = d.current.attached;
  return true;
}

bool SimDisplays::currentMode(std::string_view device, DisplayMode& out) {
  calls_.push_back("currentMode " + std::string(device));
  Device* d = find(device);
  if (!d || !d->current.attached) return false;
  out = d->current.mode;
  return true;
}

bool SimDisplays::enumMode(std::string_view device, std::uint32_t index, DisplayMode& out) {
  calls_.push_back("enumMode " + std::string(device) + " " + std::to_string(index));
  Device* d = find(device);
  if (!d || index >= d->modes.size()) return false;
  out = d->modes[index];
  return true;
}

DisplayChangeResult SimDisplays::changeDevice(std::string_view device, const DisplayMode& mode,
                                              std::uint32_t flags) {
  calls_.push_back("changeDevice " + std::string(device) + " " + describe(mode) + " " +
                   describeFlags(flags));
  Device* d = find(device);
  if (!d) return kDisplayChangeBadParam;
  return change(*d, mode, flags);
}

DisplayChangeResult SimDisplays::changePrimary(const DisplayMode& mode) {
  calls_.push_back("changePrimary " + describe(mode));
  for (Device& d : devices_) {
    // A dynamic change with flags 0: nothing is stored or deferred, and it is applied at once to
    // the first primary.
    if (d.primary) return change(d, mode, 0);
  }
  return kDisplayChangeBadParam;
}

DisplayChangeResult SimDisplays::applyStored() {
  calls_.push_back("applyStored");
  // A refusal set by refuseApply() leaves every device unchanged.
  if (applyResult_ != kDisplayChangeSuccessful) return applyResult_;
  for (Device& d : devices_) makeCurrent(d, d.stored);
  return kDisplayChangeSuccessful;
}

ScreenSize SimDisplays::primarySize() {
  calls_.push_back("primarySize");
  for (const Device& d : devices_) {
    // Falls back to a default ScreenSize when no primary is attached.
    if (d.primary && d.current.attached) {
      return {static_cast<int>(d.current.mode.pelsWidth),
              static_cast<int>(d.current.mode.pelsHeight)};
    }
  }
  return {};
}

DisplayChangeResult SimDisplays::change(Device& dev, const DisplayMode& mode, std::uint32_t flags) {
  // A forced refusal comes before any flag or mode check and changes nothing.
  if (dev.forcedResult != kDisplayChangeSuccessful) return dev.forcedResult;
  const bool store = flags & kChangeUpdateRegistry;
  // Deferring without storing would leave nothing for applyStored() to apply, so it is refused.
  if ((flags & kChangeNoReset) && !store) return kDisplayChangeBadFlags;

  // A stored change builds on the stored setting and a dynamic one on the current, so several
  // deferred changes add up in the store before one applyStored().
  const Settings& base = store ? dev.stored : dev.current;
  Settings target{true, mergedMode(base.mode, mode)};
  const bool sizeGiven = (mode.fields & kSizeFields) == kSizeFields;
  // Detaching needs both size fields given and both zero; otherwise the merged mode goes to the
  // offered check.
  if (sizeGiven && mode.pelsWidth == 0 && mode.pelsHeight == 0) {
    if (dev.primary) return kDisplayChangeFailed;  // the primary cannot leave the desktop
    target.attached = false;
  } else if (const DisplayMode* m = offered(dev, target.mode)) {
    target.mode.bitsPerPel = m->bitsPerPel;
  } else {
    return kDisplayChangeBadMode;
  }
  // UPDATEREGISTRY stores the target; NORESET, allowed only together with it, holds back the apply
  // until applyStored().
  if (store) dev.stored = target;
  if (!(flags & kChangeNoReset)) makeCurrent(dev, target);
  return kDisplayChangeSuccessful;
}

const DisplayMode* SimDisplays::offered(const Device& dev, const DisplayMode& m) const {
  for (const DisplayMode& o : dev.modes) {
    // Compares width and height, and depth unless the asked depth is 0; refresh rate and position
    // are never compared.
    if (o.pelsWidth == m.pelsWidth && o.pelsHeight == m.pelsHeight &&
        (m.bitsPerPel == 0 || o.bitsPerPel == m.bitsPerPel))
      return &o;
  }
  return nullptr;
}

void SimDisplays::makeCurrent(Device& dev, const Settings& s) {
  dev.current = s;
  // A detached device reports zero size, so its picture shrinks to nothing.
  if (!s.attached) dev.current.mode.pelsWidth = dev.current.mode.pelsHeight = 0;
  const int w = static_cast<int>(dev.current.mode.pelsWidth);
  const int h = static_cast<int>(dev.current.mode.pelsHeight);
  Picture& p = dev.picture;
  // An unchanged size keeps the painted pixels; any other size replaces them with black, e.g.
  // going to 1024 x 768 gives 786432 zero pixels.
  if (p.width == w && p.height == h) return;
  p.width = w;
  p.height = h;
  p.pixels.assign(std::size_t(w) * h, 0);
}
