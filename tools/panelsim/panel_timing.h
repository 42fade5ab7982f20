#pragma once

// How long a real panel takes over its exchanges, all figures in one table.
// With real timing the emulated calls return when the panel would have
// answered; with instant timing they return at once and only count it.

#include <chrono>
#include <cstdint>

#include "device/panel_protocol.h"

namespace panelsim {

using Nanoseconds = std::chrono::nanoseconds;

struct Waveform {
  int updateCode;
  std::chrono::milliseconds busy;  // the panel drives the picture this long
};

struct PanelTiming {
  std::chrono::microseconds wrapperRoundTrip;  // each command wrapper and status wrapper
  std::uint32_t dataBytesPerMs;                // bulk data, either way
  // An update keeps the panel busy for its waveform, which starts when the
  // update's zero-length packet arrives; a status reply waits for its end.
  // Updates not named here (132, end of driving) start none.
  Waveform waveforms[6];
};

inline constexpr PanelTiming kPanelTiming = {
    .wrapperRoundTrip = std::chrono::microseconds(250),
    .dataBytesPerMs = 28000,  // 28 MB/s: a 60000-byte piece in about 2.1 ms
    .waveforms = {{panel::kCodeShow1bpp, std::chrono::milliseconds(120)},  // 1-bit frame (pieces of code 1)
                  {panel::kCodeShow4bpp, std::chrono::milliseconds(450)},  // 4-bit frame (pieces of code 3)
                  {panel::kCodeShowImage, std::chrono::milliseconds(450)},
                  {panel::kCodeFullRefresh, std::chrono::milliseconds(450)},
                  // The refreshes a status event asks for redraw the whole panel too.
                  {panel::kCodeRefreshA16, std::chrono::milliseconds(450)},
                  {panel::kCodeRefresh, std::chrono::milliseconds(450)}},
};

inline Nanoseconds dataTime(std::uint32_t bytes) {
  return Nanoseconds(std::int64_t{bytes} * 1000000 / kPanelTiming.dataBytesPerMs);
}

inline Nanoseconds waveformOf(int updateCode) {
  for (const Waveform& w : kPanelTiming.waveforms) {
    if (w.updateCode == updateCode) return w.busy;
  }
  return Nanoseconds::zero();
}

}  // namespace panelsim
