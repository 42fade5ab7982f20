#include "platform/wayland/wayland_outputs.h"

#include <algorithm>
#include <cstring>

#include "platform/x11/display_layout.h"

namespace {

// Shared-memory screen casts and screencopy give 32-bit pixels.
constexpr std::uint32_t kBitsPerPixel = 32;
constexpr const char* kPlainDescription = "Wayland output";

void copyText(char* dest, std::size_t size, const std::string& text) {
  const std::size_t n = std::min(size - 1, text.size());
  std::memcpy(dest, text.data(), n);
  dest[n] = '\0';
}

}  // namespace

WaylandOutputs::WaylandOutputs() {
  if (!connection_.ok()) {
    error_ = connection_.error();
    return;
  }
  registry_ = std::make_unique<OutputRegistry>(connection_.get());
  if (registry_->outputs().empty()) error_ = "the Wayland compositor shows no output";
}

DisplayMode WaylandOutputs::modeOf(const OutputRegistry::Output& o) {
  DisplayMode m;
  m.fields = DisplayMode::kPosition | DisplayMode::kBitsPerPel | DisplayMode::kPelsWidth |
             DisplayMode::kPelsHeight | DisplayMode::kDisplayFrequency;
  m.positionX = o.x;
  m.positionY = o.y;
  m.bitsPerPel = kBitsPerPixel;
  m.pelsWidth = static_cast<std::uint32_t>(o.width);
  m.pelsHeight = static_cast<std::uint32_t>(o.height);
  m.displayFrequency = static_cast<std::uint32_t>((o.refreshMilliHz + 500) / 1000);
  return m;
}

bool WaylandOutputs::enumDevice(std::uint32_t index, DisplayDevice& out) {
  std::lock_guard lock(mutex_);
  if (!registry_ || !registry_->update()) return false;
  const auto outputs = registry_->outputs();
  if (index >= outputs.size()) return false;
  const OutputRegistry::Output& o = *outputs[index];
  out = DisplayDevice{};
  copyText(out.name, sizeof out.name, o.name);
  copyText(out.deviceString, sizeof out.deviceString,
           o.description.empty() ? kPlainDescription : o.description);
  copyText(out.deviceId, sizeof out.deviceId, o.name);
  out.primary = index == 0;
  out.attached = true;
  return true;
}

bool WaylandOutputs::currentMode(std::string_view device, DisplayMode& out) {
  std::lock_guard lock(mutex_);
  if (!registry_ || !registry_->update()) return false;
  const OutputRegistry::Output* o = registry_->find(std::string(device));
  if (!o) return false;
  out = modeOf(*o);
  return true;
}

bool WaylandOutputs::enumMode(std::string_view device, std::uint32_t index, DisplayMode& out) {
  return index == 0 && currentMode(device, out);
}

DisplayChangeResult WaylandOutputs::changeDevice(std::string_view, const DisplayMode&, std::uint32_t) {
  return kDisplayChangeFailed;
}

// A mode of the panel's size the program fits the screen into itself
// (stretched or centred), as on X11 where the primary cannot take it.
DisplayChangeResult WaylandOutputs::changePrimary(const DisplayMode& mode) {
  const LayoutSize size{static_cast<int>(mode.pelsWidth), static_cast<int>(mode.pelsHeight)};
  return isPanelSize(size) ? kDisplayChangeSizeUnreachable : kDisplayChangeFailed;
}

DisplayChangeResult WaylandOutputs::applyStored() { return kDisplayChangeSuccessful; }

ScreenSize WaylandOutputs::primarySize() {
  std::lock_guard lock(mutex_);
  if (!registry_ || !registry_->update()) return {};
  const auto outputs = registry_->outputs();
  if (outputs.empty()) return {};
  return {outputs.front()->width, outputs.front()->height};
}
