#pragma once

// Display devices and their settings: which displays exist, their modes, and the
// changes that attach, detach and resize them.

#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/display_mode.h"

// Sized as the platform's record, so that enumerating allocates nothing.
struct DisplayDevice {
  static constexpr std::size_t kNameSize = 32;
  static constexpr std::size_t kStringSize = 128;

  char name[kNameSize] = {};  // the device's own name, used to address it; UTF-8, NUL-ended
  char deviceString[kStringSize] = {};  // its description, e.g. "USB Graphics Adapter"
  bool primary = false;
  bool attached = false;  // part of the desktop
  char deviceId[kStringSize] = {};  // the adapter's hardware id; UTF-8, NUL-ended
};

struct ScreenSize {
  int width = 0;
  int height = 0;
};

// Flags of a change, with the platform's values.
inline constexpr std::uint32_t kChangeUpdateRegistry = 0x00000001;  // store the change
inline constexpr std::uint32_t kChangeGlobal = 0x00000008;          // store it for all users
inline constexpr std::uint32_t kChangeNoReset = 0x10000000;  // store now, apply at the global apply
inline constexpr std::uint32_t kChangeReset = 0x40000000;    // apply even when nothing differs

// Results of a change: 0 success, negative a refusal.
using DisplayChangeResult = std::int32_t;
inline constexpr DisplayChangeResult kDisplayChangeSuccessful = 0;
inline constexpr DisplayChangeResult kDisplayChangeFailed = -1;
inline constexpr DisplayChangeResult kDisplayChangeBadMode = -2;
inline constexpr DisplayChangeResult kDisplayChangeBadFlags = -4;
inline constexpr DisplayChangeResult kDisplayChangeBadParam = -5;
// The display can be given this size neither as a mode nor by scaling: the
// caller must fit the picture itself. Only backends that make modes say so.
inline constexpr DisplayChangeResult kDisplayChangeSizeUnreachable = -7;

class DisplaySettings {
 public:
  virtual ~DisplaySettings() = default;
  // The device with this index, counting from 0; false once none remain.
  virtual bool enumDevice(std::uint32_t index, DisplayDevice& out) = 0;
  // The device's current mode (size, depth, position); false when it has none.
  virtual bool currentMode(std::string_view device, DisplayMode& out) = 0;
  // The device's mode with this index; false after the last one.
  virtual bool enumMode(std::string_view device, std::uint32_t index, DisplayMode& out) = 0;
  // A change for one device; only the fields set in `mode` change.
  virtual DisplayChangeResult changeDevice(std::string_view device, const DisplayMode& mode,
                                           std::uint32_t flags) = 0;
  // A dynamic change of the primary screen, not stored.
  virtual DisplayChangeResult changePrimary(const DisplayMode& mode) = 0;
  // Applies every stored change and returns every display to its stored mode.
  virtual DisplayChangeResult applyStored() = 0;
  // The primary screen's current size.
  virtual ScreenSize primarySize() = 0;
  // Why no extension display can be had here, in one line for the user;
  // empty where one can.
  virtual std::string extensionUnavailable() { return {}; }
};
