#pragma once

#include <mutex>

#include "platform/displays.h"
#include "platform/wayland/output_registry.h"
#include "platform/wayland/wayland_connection.h"

// Display devices of a Wayland session: the compositor's outputs by their
// names, each with its current mode and its place in the layout. Wayland has
// no primary output: the first one the compositor announces stands for it.
// Its modes cannot be changed from here: a change to one of the panel's sizes
// is answered as one the program must fit the screen into itself, every
// other change is refused. Safe to call from several threads.
class WaylandOutputs : public DisplaySettings {
 public:
  WaylandOutputs();

  // False when the compositor cannot be reached or has no output; error() says why.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  bool enumDevice(std::uint32_t index, DisplayDevice& out) override;
  bool currentMode(std::string_view device, DisplayMode& out) override;
  bool enumMode(std::string_view device, std::uint32_t index, DisplayMode& out) override;
  DisplayChangeResult changeDevice(std::string_view device, const DisplayMode& mode,
                                   std::uint32_t flags) override;
  DisplayChangeResult changePrimary(const DisplayMode& mode) override;
  DisplayChangeResult applyStored() override;
  ScreenSize primarySize() override;

 private:
  static DisplayMode modeOf(const OutputRegistry::Output& o);

  std::mutex mutex_;
  WaylandConnection connection_;
  std::unique_ptr<OutputRegistry> registry_;
  std::string error_;
};
