#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/displays.h"

// Display devices in memory, each with a mode list, a current and a stored
// (registry) setting, and a picture a test can paint. It follows the platform:
// a change stored with kChangeNoReset takes effect at applyStored(), a zero
// size detaches, a dynamic primary change is not stored and applyStored()
// returns every display to its stored setting. Every call is recorded.
// One thread at a time.
class SimDisplays : public DisplaySettings {
 public:
  struct Settings {
    bool attached = false;
    DisplayMode mode;  // position, depth, size
  };
  // 0x00RRGGBB pixels, rows top-down.
  struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
  };
  struct Device {
    std::string name;
    std::string deviceString;
    std::string deviceId;
    bool primary = false;
    std::vector<DisplayMode> modes;
    Settings current;
    Settings stored;
    Picture picture;
    DisplayChangeResult forcedResult = kDisplayChangeSuccessful;
  };

  static constexpr const char* kPrimaryName = "DISPLAY1";
  static constexpr const char* kMirrorName = "DISPLAY2";
  static constexpr const char* kMirrorString = "USB Graphics Adapter";
  static constexpr const char* kMirrorDeviceId = "Veldspan";

  // A primary at 1920 x 1080 and the detached mirror device, installed.
  SimDisplays();

  bool enumDevice(std::uint32_t index, DisplayDevice& out) override;
  bool currentMode(std::string_view device, DisplayMode& out) override;
  bool enumMode(std::string_view device, std::uint32_t index, DisplayMode& out) override;
  DisplayChangeResult changeDevice(std::string_view device, const DisplayMode& mode,
                                   std::uint32_t flags) override;
  DisplayChangeResult changePrimary(const DisplayMode& mode) override;
  DisplayChangeResult applyStored() override;
  ScreenSize primarySize() override;

  // Modes of every size in every depth, in that order.
  static std::vector<DisplayMode> modeList(const std::vector<std::pair<int, int>>& sizes,
                                           const std::vector<int>& depths = {32});

  // The panel sizes, which the mirror device offers.
  static std::vector<DisplayMode> mirrorModes();

  void clearDevices();
  void removeDevice(const std::string& name);
  Device& addDevice(const std::string& name, const std::string& deviceString, bool primary,
                    std::vector<DisplayMode> modes);
  // nullptr when there is no such device.
  Device* find(std::string_view name);
  Device& primary();
  Device& mirror();
  // Attaches the device at this size now and in the store, as if set long ago.
  void setSize(const std::string& name, int width, int height);
  // Moves the device's top-left corner to desktop (x, y), now and in the store.
  void place(const std::string& name, int x, int y);
  void paint(const std::string& name, const std::function<std::uint32_t(int x, int y)>& colour);
  // Every later change of the device is refused with `result` (0 lifts it).
  void refuseChanges(const std::string& name, DisplayChangeResult result);
  void refuseApply(DisplayChangeResult result) { applyResult_ = result; }

  const std::vector<std::string>& calls() const { return calls_; }
  // Only the changes and applies, in order.
  std::vector<std::string> changes() const;
  void clearCalls() { calls_.clear(); }

 private:
  DisplayChangeResult change(Device& dev, const DisplayMode& mode, std::uint32_t flags);
  // The offered mode that `mode` asks for; null when there is none.
  const DisplayMode* offered(const Device& dev, const DisplayMode& mode) const;
  void makeCurrent(Device& dev, const Settings& s);

  std::vector<Device> devices_;
  DisplayChangeResult applyResult_ = kDisplayChangeSuccessful;
  std::vector<std::string> calls_;
};
