#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/displays.h"
#include "platform/x11/randr_monitors.h"
#include "platform/x11/xcb_connection.h"

// Display devices of an X screen through RandR: every connected output (its
// modes, its CRTC's mode and place; attached while it has a CRTC; primary as
// RandR says), then the extension display, a RandR monitor of a panel size
// that this class adds over an enlarged screen and removes again. Changes
// follow the platform's flags: kChangeUpdateRegistry stores a setting (for
// this run), kChangeNoReset leaves it for applyStored(), a zero size detaches.
// A real output is resized and moved, never detached: the host program only
// detaches the extension display. What it reads is kept until RandR reports a
// change or this process changes a monitor, so that asking costs no round
// trip to the server. Safe to call from several threads.
class RandrDisplays : public DisplaySettings {
 public:
  // The extension display's device name, also its RandR monitor's name.
  static constexpr const char* kExtensionName = "KELVARO-1";

  explicit RandrDisplays(const char* displayName = nullptr);
  // Takes the extension display away if it is still there.
  ~RandrDisplays() override;

  // False when the X display or its RandR 1.5 cannot be had; error() says why.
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
  struct Mode {
    std::uint32_t id = 0;
    int width = 0;
    int height = 0;
    std::uint32_t frequency = 0;
  };
  struct Output {
    std::uint32_t id = 0;
    std::string name;
    bool primary = false;
    std::uint32_t crtc = 0;  // 0: not on the desktop
    MonitorRegion place;
    std::uint32_t configTime = 0;
    std::uint32_t modeId = 0;
    std::uint16_t rotation = 0;
    std::vector<Mode> modes;
  };
  struct Settings {
    bool attached = false;
    DisplayMode mode;
  };
  struct Device {
    std::string name;
    bool primary = false;
    bool extension = false;
    Settings current;
    std::vector<DisplayMode> modes;
  };

  std::vector<Output> readOutputs() const;
  // The outputs as last read; read again once the server has told of a change
  // (every frame asks for the devices, which seldom change).
  const std::vector<Output>& outputs() const;
  std::vector<Device> readDevices() const;
  // The devices as last read, read again after a change.
  const std::vector<Device>& known();
  // The device named `name` in `devices`; null for none.
  template <class Devices>
  static auto find(Devices& devices, std::string_view name) -> decltype(&devices.front()) {
    for (auto& d : devices) {
      if (d.name == name) return &d;
    }
    return nullptr;
  }
  Settings& stored(const Device& d);
  DisplayChangeResult change(std::vector<Device>& devices, Device& dev, const DisplayMode& mode,
                             std::uint32_t flags);
  // Makes `s` the device's current setting; `force` even when it already is.
  DisplayChangeResult apply(std::vector<Device>& devices, Device& dev, const Settings& s, bool force);
  DisplayChangeResult placeOutput(const std::string& name, const Settings& s);
  DisplayChangeResult placeExtension(const Settings& s);
  // Sizes the screen to hold every attached device in `devices`; with
  // `growOnly` it only grows, so that it holds the old layout too.
  bool fitScreen(const std::vector<Device>& devices, bool growOnly);
  // The setting's size in millimetres at the screen's resolution.
  std::uint32_t millimetres(int pixels, bool wide) const;
  std::uint32_t extensionAtom();

  XcbConnection x_;
  std::string error_;
  std::uint32_t bitsPerPixel_ = 32;
  std::mutex mutex_;
  std::map<std::string, Settings> stored_;
  mutable std::optional<std::vector<Output>> outputs_;  // under mutex_
  mutable std::uint64_t outputsRead_ = 0;  // times the outputs were read, under mutex_
  std::optional<std::vector<Device>> known_;
  // The outputs' reads and this process's monitor changes when known_ was read.
  std::uint64_t outputsAt_ = 0;
  std::uint64_t monitorsAt_ = 0;
};
