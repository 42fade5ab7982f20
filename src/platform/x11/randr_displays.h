#pragma once

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/displays.h"
#include "platform/x11/display_layout.h"
#include "platform/x11/layout_record.h"
#include "platform/x11/randr_made_modes.h"
#include "platform/x11/randr_monitors.h"
#include "platform/x11/randr_spare_output.h"
#include "platform/x11/xcb_connection.h"

// Display devices of an X screen through RandR: every connected output (its
// modes and current size in the desktop's orientation, its place; attached
// while it has a CRTC; primary as RandR says), then the extension display, a
// RandR monitor of a panel size that this class adds over an enlarged screen,
// always right of the rightmost output, and removes again. A spare output of
// the server shows it where one takes its size, so that the pointer can enter
// it; that output is no display device of its own.
//
// Changes follow the platform's flags: kChangeUpdateRegistry stores a setting
// (for this run), kChangeNoReset leaves it for applyStored(), a zero size
// detaches. A real output is resized, never detached, and keeps its place; the
// outputs right of it or below it keep their distance from it. An output
// takes the panel's sizes even where it lacks them: the mode is made and added
// to it (and removed once the output leaves it), else the output keeps its
// mode and scales the desktop into that size; where neither works the change
// answers kDisplayChangeSizeUnreachable. A change by another client (see
// followLayout) becomes the setting the global apply returns to. Before its
// first change of the layout it keeps a record of the layout it found (at
// `layoutRecord`, a path; none when empty), which goes when it ends. Safe to
// call from several threads.
class RandrDisplays : public DisplaySettings {
 public:
  // The extension display's device name, also its RandR monitor's name.
  static constexpr const char* kExtensionName = "KELVARO-1";

  explicit RandrDisplays(const char* displayName = nullptr, std::string layoutRecord = {});
  // Takes the extension display away if it is still there, and the record.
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

  // The screen's layout now: its enabled outputs and the extension display.
  DisplayLayout layout();
  // `record` hears the layout as found once, before the first change this
  // object makes to the screen.
  void setBeforeFirstChange(std::function<void(const DisplayLayout&)> record);
  // Gives the enabled outputs that `found` lists its modes, places and
  // rotations, and the primary, and removes the extension display unless
  // `found` lists it. False when a part could not be put back.
  bool restoreLayout(const DisplayLayout& found);
  // Catches up with changes another client made: what it set becomes what the
  // global apply returns to, a mode made for an output that left it goes, and
  // the extension display moves right of the rightmost output.
  void followLayout();

 private:
  struct Mode {
    std::uint32_t id = 0;
    LayoutSize size;  // the mode's own, before rotation
    std::uint32_t frequency = 0;
    std::uint32_t refreshMilliHz = 0;
  };
  struct Output {
    std::uint32_t id = 0;
    std::string name;
    bool primary = false;
    std::uint32_t crtc = 0;  // 0: not on the desktop
    LayoutRect place;        // on the desktop, after rotation and scaling
    std::uint32_t configTime = 0;
    std::uint32_t modeId = 0;
    std::uint16_t rotation = kRotateNone;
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
    std::vector<DisplayMode> modes;  // in the desktop's orientation
  };

  std::vector<Output> readOutputs() const;
  // The outputs as last read; read again once the server has told of a change
  // (every frame asks for the devices, which seldom change).
  const std::vector<Output>& outputs() const;
  std::vector<Device> readDevices() const;
  // The devices as last read; read again when the outputs were or this
  // process changed a monitor (every frame asks for the primary and its mode).
  const std::vector<Device>& devices() const;
  // The extension display's monitor, false when it is not there.
  bool extensionMonitor(MonitorRegion& out) const;
  DisplayLayout readLayout() const;
  Device* find(std::vector<Device>& devices, std::string_view name) const;
  Settings& stored(const Device& d);
  DisplayChangeResult change(std::vector<Device>& devices, Device& dev, const DisplayMode& mode,
                             std::uint32_t flags);
  // Makes `s` the device's current setting; `force` even when it already is.
  DisplayChangeResult apply(std::vector<Device>& devices, Device& dev, const Settings& s, bool force);
  // The outputs right of or below `dev` follow its change from `before`; the
  // extension display goes right of the rightmost output.
  void arrangeAround(std::vector<Device>& devices, const Device& dev, const Settings& before) const;
  // Puts every device whose place differs from `was` at its new place, as
  // far as it goes.
  void placeMoved(const std::vector<Device>& devices, const std::vector<Device>& was);
  // Outputs that differ from what this class last saw or set were changed by
  // another client: their settings become the stored ones.
  void adoptOthersChanges(const std::vector<Device>& devices);
  // Remembers what the devices are now, to tell another client's changes from ours.
  void remember(const std::vector<Device>& devices);
  void beforeChange();

  // The output's size and place; the mode made or the scaling as needed.
  DisplayChangeResult placeOutput(const std::string& name, const Settings& s);
  DisplayChangeResult setCrtc(const Output& o, const Settings& s, std::uint32_t mode);
  DisplayChangeResult placeWithNewMode(const Output& o, const Settings& s, LayoutSize modeSize);
  DisplayChangeResult placeScaled(const Output& o, const Settings& s);
  bool setTransform(const Output& o, const std::array<std::int32_t, 9>& matrix);
  // A mode of this size made and added to the output; 0 when refused.
  std::uint32_t makeMode(const Output& o, LayoutSize size);
  // Takes back the modes this class made that their output no longer shows,
  // and the scaling of outputs that no longer need it.
  void releaseUnused();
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
  mutable std::uint64_t outputsRead_ = 0;               // times read, under mutex_
  // The extension display's monitor as last looked up, under mutex_; looked
  // up again after the outputs were, or once this process changed a monitor
  // (the server tells nobody of that).
  struct Extension {
    bool read = false;
    bool attached = false;
    MonitorRegion region;
    std::uint64_t outputsAt = 0;
    std::uint64_t monitorsAt = 0;
  };
  mutable Extension extension_;
  mutable std::optional<std::vector<Device>> devices_;  // under mutex_
  mutable std::pair<std::uint64_t, std::uint64_t> devicesAt_;  // outputs read, monitor changes
  std::map<std::string, Settings> known_;
  std::vector<MadeMode> madeModes_;
  SpareOutput spare_{x_};
  // The extension display is a monitor over the screen alone, which the
  // pointer cannot enter; said once each time it becomes one.
  bool monitorOnly_ = false;
  std::set<std::string> scaled_;
  std::function<void(const DisplayLayout&)> beforeFirstChange_;
  bool changed_ = false;
  LayoutRecord record_;
};
