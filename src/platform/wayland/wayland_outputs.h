#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/displays.h"
#include "platform/wayland/output_management.h"
#include "platform/wayland/output_registry.h"
#include "platform/wayland/sway_virtual_output.h"
#include "platform/wayland/wayland_connection.h"

// Display devices of a Wayland session: the compositor's outputs by their
// names, each with its current mode and its place in the layout, then the
// extension display where the compositor can make a virtual output (sway,
// over its IPC). Wayland has no primary output: the first one the compositor
// announces stands for it. Its mode changes through wlr-output-management
// where the compositor offers it (a listed mode, else a custom one); where it
// does not or refuses, a change to one of the panel's sizes is answered as
// one the program must fit the screen into itself, any other is refused. The
// extension display follows the platform's flags: kChangeNoReset leaves a
// change for applyStored(), a zero size detaches. Safe to call from several
// threads.
class WaylandOutputs : public DisplaySettings {
 public:
  WaylandOutputs();

  // False when the compositor cannot be reached or has no output; error() says why.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // Why there is no extension display here; empty where there is one.
  const std::string& extensionError() const { return extensionError_; }
  // The compositor's name of the output a device name stands for.
  std::string outputName(std::string_view device);
  // Whether the device stands for the virtual output the program made.
  bool madeOutput(std::string_view device);

  bool enumDevice(std::uint32_t index, DisplayDevice& out) override;
  bool currentMode(std::string_view device, DisplayMode& out) override;
  bool enumMode(std::string_view device, std::uint32_t index, DisplayMode& out) override;
  DisplayChangeResult changeDevice(std::string_view device, const DisplayMode& mode,
                                   std::uint32_t flags) override;
  DisplayChangeResult changePrimary(const DisplayMode& mode) override;
  DisplayChangeResult applyStored() override;
  ScreenSize primarySize() override;
  std::string extensionUnavailable() override;

 private:
  struct ExtensionSetting {
    bool attached = false;
    int width = 0;
    int height = 0;
  };
  static DisplayMode modeOf(const OutputRegistry::Output& o);
  // The compositor's outputs without the virtual one; false when the connection broke.
  bool realOutputs(std::vector<const OutputRegistry::Output*>& out);
  const OutputRegistry::Output* extensionOutput();
  DisplayChangeResult applyExtension(const ExtensionSetting& s);

  std::mutex mutex_;
  WaylandConnection connection_;
  std::unique_ptr<OutputRegistry> registry_;
  std::unique_ptr<OutputManagement> management_;
  std::unique_ptr<SwayVirtualOutput> virtual_;
  ExtensionSetting extension_;
  std::optional<ExtensionSetting> stored_;  // left for applyStored()
  std::string error_;
  std::string extensionError_;
};
