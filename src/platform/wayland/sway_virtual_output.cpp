/*
 * Manages one headless sway output through SwayIpc: make() creates it, attach() enables it at a
 * custom size placed by the other active outputs, and detach() disables it and checks that sway
 * took it off the desktop. The destructor detaches.
 */
#include "platform/wayland/sway_virtual_output.h"

#include <algorithm>
#include <vector>

#include "platform/x11/display_layout.h"

namespace {

bool named(const std::vector<SwayIpc::Output>& outputs, const std::string& name) {
  return std::any_of(outputs.begin(), outputs.end(), [&](const auto& o) { return o.name == name; });
}

}  // namespace

SwayVirtualOutput::~SwayVirtualOutput() { detach(); }

bool SwayVirtualOutput::make() {
  std::vector<SwayIpc::Output> before;
  std::vector<SwayIpc::Output> after;
  // The new output's name comes from comparing the lists before and after create_output; should
  // several be new, the last is kept.
  if (!ipc_.outputs(before) || !ipc_.command("create_output") || !ipc_.outputs(after)) return false;
  // The one output that came with the command is ours.
  for (const SwayIpc::Output& o : after) {
    if (!named(before, o.name)) name_ = o.name;
  }
  if (name_.empty()) error_ = "sway made no output for create_output";
  return !name_.empty();
}

bool SwayVirtualOutput::attach(int width, int height) {
  error_.clear();
  // make() runs only while name_ is empty, so one output is made per object and reused by later
  // attaches.
  if (name_.empty() && !make()) return false;
  std::vector<SwayIpc::Output> outputs;
  if (!ipc_.outputs(outputs)) return false;
  std::vector<LayoutRect> others;
  for (const SwayIpc::Output& o : outputs) {
    // Inactive outputs and this one are left out, so the place depends only on outputs on the
    // desktop.
    if (o.active && o.name != name_) others.push_back({o.x, o.y, o.width, o.height});
  }
  const LayoutRect place = rightOfRightmost(others, {width, height});
  const std::string command = "output \"" + name_ + "\" enable mode --custom " + std::to_string(width) + "x" +
                              std::to_string(height) + " position " + std::to_string(place.x) + " " +
                              std::to_string(place.y);
  if (!ipc_.command(command)) return false;
  attached_ = true;
  return true;
}

bool SwayVirtualOutput::detach() {
  // Nothing is attached: nothing to disable.
  if (!attached_) return true;
  if (!ipc_.command("output \"" + name_ + "\" disable")) return false;
  // sway 1.7 answers success and keeps a headless output on the desktop.
  std::vector<SwayIpc::Output> outputs;
  if (!ipc_.outputs(outputs)) return false;
  for (const SwayIpc::Output& o : outputs) {
    if (o.name == name_ && o.active) {
      error_ = "sway keeps " + name_ + " on the desktop";
      return false;
    }
  }
  // On any failure attached_ stays true, so the destructor tries again.
  attached_ = false;
  return true;
}
