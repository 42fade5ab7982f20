#include "platform/win32/win32_displays.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/win32/utf16.h"

namespace {

static_assert(DisplayMode::kPosition == DM_POSITION && DisplayMode::kBitsPerPel == DM_BITSPERPEL &&
              DisplayMode::kPelsWidth == DM_PELSWIDTH && DisplayMode::kPelsHeight == DM_PELSHEIGHT &&
              DisplayMode::kDisplayFlags == DM_DISPLAYFLAGS &&
              DisplayMode::kDisplayFrequency == DM_DISPLAYFREQUENCY);
static_assert(kChangeUpdateRegistry == CDS_UPDATEREGISTRY && kChangeGlobal == CDS_GLOBAL &&
              kChangeNoReset == CDS_NORESET && kChangeReset == CDS_RESET);
static_assert(kDisplayChangeFailed == DISP_CHANGE_FAILED && kDisplayChangeBadMode == DISP_CHANGE_BADMODE &&
              kDisplayChangeBadFlags == DISP_CHANGE_BADFLAGS &&
              kDisplayChangeBadParam == DISP_CHANGE_BADPARAM);

// Copies UTF-8 into a fixed, NUL-ended field, cutting at the field's end.
template <std::size_t N>
void copyField(char (&field)[N], const wchar_t* text) {
  const std::string utf8 = toUtf8(text);
  const std::size_t n = std::min(utf8.size(), N - 1);
  utf8.copy(field, n);
  field[n] = '\0';
}

DEVMODEW zeroedMode() {
  DEVMODEW m{};
  m.dmSize = sizeof m;
  return m;
}

DisplayMode fromDevMode(const DEVMODEW& m) {
  DisplayMode out;
  out.fields = m.dmFields;
  out.positionX = m.dmPosition.x;
  out.positionY = m.dmPosition.y;
  out.bitsPerPel = m.dmBitsPerPel;
  out.pelsWidth = m.dmPelsWidth;
  out.pelsHeight = m.dmPelsHeight;
  out.displayFlags = m.dmDisplayFlags;
  out.displayFrequency = m.dmDisplayFrequency;
  return out;
}

DEVMODEW toDevMode(const DisplayMode& mode) {
  DEVMODEW m = zeroedMode();
  m.dmFields = mode.fields;
  m.dmPosition.x = mode.positionX;
  m.dmPosition.y = mode.positionY;
  m.dmBitsPerPel = mode.bitsPerPel;
  m.dmPelsWidth = mode.pelsWidth;
  m.dmPelsHeight = mode.pelsHeight;
  m.dmDisplayFlags = mode.displayFlags;
  m.dmDisplayFrequency = mode.displayFrequency;
  return m;
}

bool enumSettings(std::string_view device, DWORD index, DisplayMode& out) {
  DEVMODEW m = zeroedMode();
  if (!EnumDisplaySettingsExW(toUtf16(device).c_str(), index, &m, 0)) return false;
  out = fromDevMode(m);
  return true;
}

}  // namespace

bool Win32Displays::enumDevice(std::uint32_t index, DisplayDevice& out) {
  DISPLAY_DEVICEW d{};
  d.cb = sizeof d;
  if (!EnumDisplayDevicesW(nullptr, index, &d, 0)) return false;
  out = {};
  copyField(out.name, d.DeviceName);
  copyField(out.deviceString, d.DeviceString);
  copyField(out.deviceId, d.DeviceID);
  out.primary = (d.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0;
  out.attached = (d.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) != 0;
  return true;
}

bool Win32Displays::currentMode(std::string_view device, DisplayMode& out) {
  return enumSettings(device, ENUM_CURRENT_SETTINGS, out);
}

bool Win32Displays::enumMode(std::string_view device, std::uint32_t index, DisplayMode& out) {
  return enumSettings(device, index, out);
}

DisplayChangeResult Win32Displays::changeDevice(std::string_view device, const DisplayMode& mode,
                                                std::uint32_t flags) {
  DEVMODEW m = toDevMode(mode);
  return ChangeDisplaySettingsExW(toUtf16(device).c_str(), &m, nullptr, flags, nullptr);
}

DisplayChangeResult Win32Displays::changePrimary(const DisplayMode& mode) {
  DEVMODEW m = toDevMode(mode);
  return ChangeDisplaySettingsW(&m, 0);
}

DisplayChangeResult Win32Displays::applyStored() {
  return ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr);
}

ScreenSize Win32Displays::primarySize() {
  return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}
