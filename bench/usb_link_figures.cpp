// Frames per second and the time of one piece through the device link, as
// the libusb-0.1 it is linked with carries them: the real library over a USB
// stack, or the emulated panel preloaded in its place. Each figure runs for
// at most a few seconds and a bounded number of rounds.
//
// usage: usb_link_figures [SECONDS]  (per figure, default 2)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "common/session_state.h"
#include "device/buffers.h"
#include "device/device_link.h"
#include "device/panel_protocol.h"
#include "platform/posix/posix_platform.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMaxRounds = 200;
constexpr std::uint32_t kPiece1bpp = 60000;
constexpr std::uint32_t kPiece4bpp = 240000;

struct Figure {
  int rounds = 0;
  double medianMs = 0;
  bool ok = true;
};

// Runs `round` until the time is up or the rounds run out; a failed round ends it.
Figure measure(double seconds, const std::function<bool()>& round) {
  std::vector<double> times;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  Figure f;
  while (Clock::now() < end && static_cast<int>(times.size()) < kMaxRounds) {
    const auto start = Clock::now();
    if (!round()) {
      f.ok = false;
      break;
    }
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  f.rounds = static_cast<int>(times.size());
  if (!times.empty()) {
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    f.medianMs = times[times.size() / 2];
  }
  return f;
}

bool frame(std::uint32_t piece, std::uint8_t dataCode, std::uint8_t updateCode) {
  const std::uint8_t* bytes = session().frameBuffer.get();
  for (std::uint32_t k = 0; k < panel::kBands; ++k) {
    if (OV_SendToUsb(bytes + k * piece, panel::normalAddr + k * panel::kBandStride, piece, dataCode) != kOk) {
      return false;
    }
  }
  return OV_update(panel::normalAddr, updateCode) == kOk;
}

void report(const char* what, const Figure& f, bool perSecond) {
  if (!f.ok || f.rounds == 0) {
    std::printf("%s: failed after %d rounds\n", what, f.rounds);
  } else if (perSecond) {
    std::printf("%s: %.1f per s (median %.2f ms of %d)\n", what, 1000.0 / f.medianMs, f.medianMs, f.rounds);
  } else {
    std::printf("%s: %.2f ms (median of %d)\n", what, f.medianMs, f.rounds);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  if (argc > 2 || seconds <= 0) {
    std::fputs("usage: usb_link_figures [SECONDS]\n", stderr);
    return 2;
  }
  PosixPlatform platform;
  if (OV_AllocBuffers() != kOk || !OV_OpenDevice()) {
    std::fputs("usb_link_figures: no panel opens\n", stderr);
    return 1;
  }
  std::fill_n(session().frameBuffer.get(), kPiece4bpp * panel::kBands, 0x5A);
  const std::uint8_t* bytes = session().frameBuffer.get();
  const Figure piece = measure(seconds, [&] {
    return OV_SendToUsb(bytes, panel::normalAddr, kPiece1bpp, panel::kCodeUpload1bpp) == kOk;
  });
  const Figure mono = measure(seconds, [] {
    return frame(kPiece1bpp, panel::kCodeUpload1bpp, panel::kCodeShow1bpp);
  });
  const Figure gray = measure(seconds, [] {
    return frame(kPiece4bpp, panel::kCodeUpload4bpp, panel::kCodeShow4bpp);
  });
  report("one 60000-byte piece", piece, false);
  report("1-bit full frames", mono, true);
  report("4-bit full frames", gray, true);
  OV_CloseDevice();
  OV_FreeBuffers();
  return piece.ok && mono.ok && gray.ok ? 0 : 1;
}
