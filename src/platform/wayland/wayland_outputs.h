#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/displays.h"
#include "platform/wayland/frame_source.h"
#include "platform/wayland/gnome_display_config.h"
#include "platform/wayland/output_management.h"
#include "platform/wayland/output_registry.h"
#include "platform/wayland/portal_virtual_monitor.h"
#include "platform/wayland/sway_virtual_output.h"
#include "platform/wayland/wayland_connection.h"

// Display devices of a Wayland session: the compositor's outputs by their
// names, each with its current mode and its place in the layout, then the
// extension display where the compositor can make a virtual output (sway,
// over its IPC; else the desktop portal's virtual monitor, GNOME and KDE).
// Wayland has no primary output: GNOME's primary where its display
// configuration answers, else the first one the compositor announces stands
// for it. Its mode changes through wlr-output-management where the compositor
// offers it (a listed mode, else a custom one), else through GNOME's display
// configuration (a listed mode); where neither does or they refuse, a change
// to one of the panel's sizes is answered as one the program must fit the
// screen into itself, any other is refused. The extension display follows the
// platform's flags: kChangeNoReset leaves a change for applyStored(), a zero
// size detaches. Safe to call from several threads.
class WaylandOutputs : public DisplaySettings {
 public:
  // The portal's restore token for a virtual monitor is kept under
  // `stateDirectory` (none where empty).
  explicit WaylandOutputs(std::string stateDirectory = {});

  // False when the compositor cannot be reached or has no output; error() says why.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // Why there is no extension display here; empty where there is one.
  const std::string& extensionError() const { return extensionError_; }
  // How the extension display is made here, or why it cannot be, for the log;
  // `madeCapture` names how a virtual output of the compositor's is captured.
  std::string extensionNote(const std::string& madeCapture) const;
  // The compositor's name of the output a device name stands for.
  std::string outputName(std::string_view device);
  // Whether the device stands for the virtual output the program made.
  bool madeOutput(std::string_view device);
  // The frames of the extension display where they come with the monitor
  // itself (the portal's virtual monitor); null elsewhere.
  std::unique_ptr<FrameSource> ownFrames(std::string_view device);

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
  // The compositor's name of the extension display's output; empty before it is known.
  std::string extensionName() const;
  bool extensionAttached() const;
  DisplayChangeResult applyExtension(const ExtensionSetting& s);
  // The portal's virtual monitor on or off; the output that came with it is named.
  bool applyPortalVirtual(const ExtensionSetting& s);

  std::mutex mutex_;
  WaylandConnection connection_;
  std::unique_ptr<OutputRegistry> registry_;
  std::unique_ptr<OutputManagement> management_;
  std::unique_ptr<GnomeDisplayConfig> gnome_;
  std::unique_ptr<SwayVirtualOutput> virtual_;
  std::unique_ptr<PortalVirtualMonitor> portalVirtual_;
  std::string portalOutput_;  // the output that came with the portal's virtual monitor
  ExtensionSetting extension_;
  std::optional<ExtensionSetting> stored_;  // left for applyStored()
  std::string error_;
  std::string extensionError_;
};
