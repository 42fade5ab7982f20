#pragma once

#include "platform/displays.h"

// Display devices and settings through EnumDisplayDevicesW,
// EnumDisplaySettingsExW and ChangeDisplaySettingsExW.
class Win32Displays : public DisplaySettings {
 public:
  bool enumDevice(std::uint32_t index, DisplayDevice& out) override;
  bool currentMode(std::string_view device, DisplayMode& out) override;
  bool enumMode(std::string_view device, std::uint32_t index, DisplayMode& out) override;
  DisplayChangeResult changeDevice(std::string_view device, const DisplayMode& mode,
                                   std::uint32_t flags) override;
  DisplayChangeResult changePrimary(const DisplayMode& mode) override;
  DisplayChangeResult applyStored() override;
  ScreenSize primarySize() override;
};
