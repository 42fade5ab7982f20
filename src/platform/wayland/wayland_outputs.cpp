/*
 * Presents the compositor's outputs as the platform's display devices, with the extension display
 * as one more device after them. The constructor works out what this desktop offers:
 * wlr-output-management, else GNOME's display configuration for size changes, and sway's IPC, else
 * the portal's virtual monitor, for the extension display. extensionError_ is set when neither
 * extension path is there. Every query refreshes the registry and lists the real outputs, with
 * GNOME's primary first, followed by the extension display. Changes to the extension display go
 * through changeDevice and applyExtension, and stored_ holds a deferred setting until applyStored
 * runs. mutex_ guards all state, and the private helpers expect the caller to hold it.
 */
#include "platform/wayland/wayland_outputs.h"

#include <algorithm>
#include <cstring>

#include "displaycfg/display_devices.h"
#include "install/driver_installer.h"
#include "log/log.h"
#include "platform/x11/display_layout.h"
#include "platform/x11/randr_displays.h"

namespace {

// Shared-memory screen casts and screencopy give 32-bit pixels.
constexpr std::uint32_t kBitsPerPixel = 32;
// Device string used when the compositor gives an output no description.
constexpr const char* kPlainDescription = "Wayland output";
// Both size bits together; a detach needs both of them present in a mode.
constexpr std::uint32_t kSizeFields = DisplayMode::kPelsWidth | DisplayMode::kPelsHeight;
constexpr const char* kNoExtension = "此桌面不能添加虚拟显示器, 扩展模式需要 sway 或提供虚拟显示器的桌面门户";

// Truncates to size - 1 bytes and always ends with a NUL; with size 32 and 40 bytes of text, 31
// bytes are copied.
void copyText(char* dest, std::size_t size, const std::string& text) {
  const std::size_t n = std::min(size - 1, text.size());
  std::memcpy(dest, text.data(), n);
  dest[n] = '\0';
}

// Builds a mode carrying depth, size and frequency but no position, for offered sizes and the
// portal monitor.
DisplayMode sizedMode(int width, int height, std::uint32_t hz) {
  DisplayMode m;
  m.fields = DisplayMode::kBitsPerPel | kSizeFields | DisplayMode::kDisplayFrequency;
  m.bitsPerPel = kBitsPerPixel;
  m.pelsWidth = static_cast<std::uint32_t>(width);
  m.pelsHeight = static_cast<std::uint32_t>(height);
  m.displayFrequency = hz;
  return m;
}

bool isExtension(std::string_view device) { return device == RandrDisplays::kExtensionName; }

}  // namespace

// The registry and later parts are made only if the connection succeeds. Sway is tried first, and
// the portal is considered only when sway's IPC does not answer. The sway error is copied before
// reset because error() refers into the object being dropped.
WaylandOutputs::WaylandOutputs(std::string stateDirectory) {
  if (!connection_.ok()) {
    error_ = connection_.error();
    return;
  }
  registry_ = std::make_unique<OutputRegistry>(connection_.get());
  if (registry_->outputs().empty()) error_ = "the Wayland compositor shows no output";
  management_ = std::make_unique<OutputManagement>();
  // GNOME offers no wlr-output-management; its display configuration stands in.
  if (!management_->ok()) {
    gnome_ = std::make_unique<GnomeDisplayConfig>();
    if (!gnome_->ok()) gnome_.reset();
  }
  virtual_ = std::make_unique<SwayVirtualOutput>();
  if (virtual_->ok()) return;
  const std::string noSway = virtual_->error();
  virtual_.reset();
  if (PortalVirtualMonitor::offered()) {
    portalVirtual_ = std::make_unique<PortalVirtualMonitor>(std::move(stateDirectory));
  } else {
    extensionError_ = noSway + "; the desktop portal offers no virtual monitor";
  }
}

DisplayMode WaylandOutputs::modeOf(const OutputRegistry::Output& o) {
  // Rounds the refresh rate to the nearest hertz: 59951 mHz gives (59951 + 500) / 1000 = 60.
  DisplayMode m = sizedMode(o.width, o.height, static_cast<std::uint32_t>((o.refreshMilliHz + 500) / 1000));
  m.fields |= DisplayMode::kPosition;
  m.positionX = o.x;
  m.positionY = o.y;
  return m;
}

// Before the compositor names the extension display's output, the device name is passed through
// unchanged.
std::string WaylandOutputs::outputName(std::string_view device) {
  std::lock_guard lock(mutex_);
  if (isExtension(device) && !extensionName().empty()) return extensionName();
  return std::string(device);
}

// True only for sway's output once it has a name; the portal's monitor gives false because its
// frames come from ownFrames instead.
bool WaylandOutputs::madeOutput(std::string_view device) {
  std::lock_guard lock(mutex_);
  return isExtension(device) && virtual_ && !virtual_->name().empty();
}

std::unique_ptr<FrameSource> WaylandOutputs::ownFrames(std::string_view device) {
  std::lock_guard lock(mutex_);
  return isExtension(device) && portalVirtual_ ? portalVirtual_->frames() : nullptr;
}

// Caller holds mutex_.
std::string WaylandOutputs::extensionName() const {
  if (virtual_) return virtual_->name();
  return portalVirtual_ ? portalOutput_ : std::string();
}

bool WaylandOutputs::extensionAttached() const {
  if (virtual_) return virtual_->attached();
  return portalVirtual_ && portalVirtual_->attached();
}

// Our own output is removed so it never appears as a real device; an empty name removes nothing.
// stable_partition moves GNOME's primary to the front and keeps the others in order, so index 0 is
// the primary.
bool WaylandOutputs::realOutputs(std::vector<const OutputRegistry::Output*>& out) {
  if (!registry_ || !registry_->update()) return false;
  out = registry_->outputs();
  const std::string ours = extensionName();
  std::erase_if(out, [&](const OutputRegistry::Output* o) { return !ours.empty() && o->name == ours; });
  if (gnome_) {
    const std::string primary = gnome_->primary();
    std::stable_partition(out.begin(), out.end(), [&](const OutputRegistry::Output* o) { return o->name == primary; });
  }
  return true;
}

const OutputRegistry::Output* WaylandOutputs::extensionOutput() {
  if (!extensionAttached() || !registry_->update()) return nullptr;
  return registry_->find(extensionName());
}

// Indices 0 to n-1 are the real outputs, index n is the extension display and anything above is
// false. With two outputs, 2 is the extension display and 3 ends the enumeration. The extension
// display is listed even while detached, but not when extensionError_ is set.
bool WaylandOutputs::enumDevice(std::uint32_t index, DisplayDevice& out) {
  std::lock_guard lock(mutex_);
  std::vector<const OutputRegistry::Output*> outputs;
  if (!realOutputs(outputs)) return false;
  out = DisplayDevice{};
  if (index < outputs.size()) {
    const OutputRegistry::Output& o = *outputs[index];
    copyText(out.name, sizeof out.name, o.name);
    copyText(out.deviceString, sizeof out.deviceString,
             o.description.empty() ? kPlainDescription : o.description);
    copyText(out.deviceId, sizeof out.deviceId, o.name);
    // Index 0 is the primary because realOutputs put it first.
    out.primary = index == 0;
    out.attached = true;
    return true;
  }
  if (index > outputs.size() || !extensionError_.empty()) return false;
  copyText(out.name, sizeof out.name, RandrDisplays::kExtensionName);
  copyText(out.deviceString, sizeof out.deviceString, kMirrorDeviceString);
  copyText(out.deviceId, sizeof out.deviceId, kVirtualDisplayHardwareId);
  out.attached = extensionAttached();
  return true;
}

bool WaylandOutputs::currentMode(std::string_view device, DisplayMode& out) {
  std::lock_guard lock(mutex_);
  if (!registry_ || !registry_->update()) return false;
  const OutputRegistry::Output* o =
      isExtension(device) ? extensionOutput() : registry_->find(std::string(device));
  // The portal's virtual monitor is there before the compositor names its output, if it ever does.
  if (!o && isExtension(device) && portalVirtual_ && portalVirtual_->attached()) {
    // Uses the last applied size and the made-mode rate, since no compositor output exists to
    // read.
    out = sizedMode(extension_.width, extension_.height, kMadeModeHz);
    return true;
  }
  if (!o) return false;
  out = modeOf(*o);
  return true;
}

// The extension display always offers the panel's sizes. For a real output, the current mode comes
// first and the compositor's listed sizes follow.
bool WaylandOutputs::enumMode(std::string_view device, std::uint32_t index, DisplayMode& out) {
  std::vector<OfferedSize> offered;
  if (isExtension(device)) {
    for (LayoutSize size : kPanelSizes) offered.push_back({size, kMadeModeHz});
  } else {
    DisplayMode now;
    if (!currentMode(device, now)) return false;
    std::vector<OfferedSize> listed{{{static_cast<int>(now.pelsWidth), static_cast<int>(now.pelsHeight)},
                                     now.displayFrequency}};
    // Locked only after currentMode has returned, because currentMode locks mutex_ itself and
    // std::mutex is not recursive.
    std::lock_guard lock(mutex_);
    if (management_->ok()) {
      for (ScreenSize s : management_->listedSizes(std::string(device))) {
        listed.push_back({{s.width, s.height}, 0});
      }
    } else if (gnome_) {
      for (ScreenSize s : gnome_->listedSizes(std::string(device))) {
        listed.push_back({{s.width, s.height}, 0});
      }
    }
    // The panel's sizes are offered too: the output is given a custom mode,
    // or the program fits the screen into them.
    offered = offeredSizes(listed, kRotateNone);
  }
  // An index past the list ends the enumeration.
  if (index >= offered.size()) return false;
  out = sizedMode(offered[index].size.width, offered[index].size.height, offered[index].hz);
  return true;
}

// Starts from a pending stored setting if there is one, else from the applied one, so several
// kChangeNoReset changes add up. A detach needs both size fields present and both zero; a mode
// carrying only width 0 is checked as an ordinary size.
DisplayChangeResult WaylandOutputs::changeDevice(std::string_view device, const DisplayMode& mode,
                                                 std::uint32_t flags) {
  if (!isExtension(device)) return kDisplayChangeFailed;
  std::lock_guard lock(mutex_);
  if (!extensionError_.empty()) return kDisplayChangeBadParam;
  if ((flags & kChangeNoReset) && !(flags & kChangeUpdateRegistry)) return kDisplayChangeBadFlags;
  ExtensionSetting s = stored_.value_or(extension_);
  if (mode.fields & DisplayMode::kPelsWidth) s.width = static_cast<int>(mode.pelsWidth);
  if (mode.fields & DisplayMode::kPelsHeight) s.height = static_cast<int>(mode.pelsHeight);
  const bool detach = (mode.fields & kSizeFields) == kSizeFields && s.width == 0 && s.height == 0;
  if (!detach && !isPanelSize({s.width, s.height})) return kDisplayChangeBadMode;
  s.attached = !detach;
  // Only recorded here; applyStored makes it take effect.
  if (flags & kChangeNoReset) {
    stored_ = s;
    return kDisplayChangeSuccessful;
  }
  // An immediate change drops any pending stored setting.
  stored_.reset();
  return applyExtension(s);
}

// Sway attaches or detaches its own output; otherwise the portal monitor is used. extension_
// changes only on success, so a failed change leaves the previous state recorded.
DisplayChangeResult WaylandOutputs::applyExtension(const ExtensionSetting& s) {
  const bool done = !virtual_            ? applyPortalVirtual(s)
                    : s.attached ? virtual_->attach(s.width, s.height)
                                 : virtual_->detach();
  if (!done) return kDisplayChangeFailed;
  extension_ = s;
  // The output as the compositor now describes it, before anyone asks.
  registry_->roundTrip();
  return kDisplayChangeSuccessful;
}

// Nothing is done when the monitor is already attached at this size. Otherwise the monitor is
// detached first, even for a resize. The new output is identified as a name missing from the
// snapshot taken before attach. If no new name appears, portalOutput_ stays empty and currentMode
// falls back to extension_.
bool WaylandOutputs::applyPortalVirtual(const ExtensionSetting& s) {
  if (s.attached && portalVirtual_->attached() && s.width == extension_.width && s.height == extension_.height) {
    return true;
  }
  portalVirtual_->detach();
  portalOutput_.clear();
  if (!s.attached) return true;
  registry_->roundTrip();
  std::vector<std::string> before;
  for (const OutputRegistry::Output* o : registry_->outputs()) before.push_back(o->name);
  if (!portalVirtual_->attach(s.width, s.height)) {
    LogWarning("WaylandOutputs: %s.\n", portalVirtual_->error().c_str());
    return false;
  }
  registry_->roundTrip();
  for (const OutputRegistry::Output* o : registry_->outputs()) {
    if (std::find(before.begin(), before.end(), o->name) == before.end()) portalOutput_ = o->name;
  }
  return true;
}

// The front of realOutputs is the primary. onDesktop lists every registry output, the extension
// display's included. wlr-output-management is tried before GNOME.
DisplayChangeResult WaylandOutputs::changePrimary(const DisplayMode& mode) {
  std::lock_guard lock(mutex_);
  std::vector<const OutputRegistry::Output*> outputs;
  if (!realOutputs(outputs) || outputs.empty()) return kDisplayChangeFailed;
  const int width = static_cast<int>(mode.pelsWidth);
  const int height = static_cast<int>(mode.pelsHeight);
  std::vector<std::string> onDesktop;
  for (const OutputRegistry::Output* o : registry_->outputs()) onDesktop.push_back(o->name);
  if (management_->ok() && management_->setSize(outputs.front()->name, width, height, onDesktop) ==
                               OutputManagement::Result::Applied) {
    registry_->roundTrip();
    return kDisplayChangeSuccessful;
  }
  if (gnome_ && gnome_->setPrimarySize(width, height) == GnomeDisplayConfig::Result::Applied) {
    registry_->roundTrip();
    return kDisplayChangeSuccessful;
  }
  // The program fits the screen into the panel's sizes itself (stretched or
  // centred), as on X11 where the primary cannot take them.
  return isPanelSize({width, height}) ? kDisplayChangeSizeUnreachable : kDisplayChangeFailed;
}

// With nothing stored, this succeeds. The setting is cleared before it is applied, so a failure is
// not applied again later.
DisplayChangeResult WaylandOutputs::applyStored() {
  std::lock_guard lock(mutex_);
  if (!stored_) return kDisplayChangeSuccessful;
  const ExtensionSetting s = *stored_;
  stored_.reset();
  return applyExtension(s);
}

// Returns an empty size when there are no outputs or the registry update fails.
ScreenSize WaylandOutputs::primarySize() {
  std::lock_guard lock(mutex_);
  std::vector<const OutputRegistry::Output*> outputs;
  if (!realOutputs(outputs) || outputs.empty()) return {};
  return {outputs.front()->width, outputs.front()->height};
}

// The sentence for the log; a made sway output names the capture method it uses.
std::string WaylandOutputs::extensionNote(const std::string& madeCapture) const {
  if (!extensionError_.empty()) return "no extension display here (" + extensionError_ + ")";
  return virtual_ ? "the extension display is a virtual output made over sway's IPC, captured through " + madeCapture
                  : "the extension display is a virtual monitor of the desktop portal's screen cast";
}

// Returns the fixed message only when extensionError_ is set.
std::string WaylandOutputs::extensionUnavailable() {
  return extensionError_.empty() ? std::string() : kNoExtension;
}
