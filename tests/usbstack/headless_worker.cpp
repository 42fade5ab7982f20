// The host program's transfer worker, headless: pass after pass over a
// simulated 800 x 600 desktop whose picture changes every pass, on the wall
// clock, through the libusb-0.1 it is linked with. Prints the passes, the
// frames per second and every warning box the worker showed; exits 1 if it
// showed any or a pass asked to stop. With LAST_PNG, writes the desktop of the
// last pass there (a new file), for a comparison with what the panel shows.
//
// usage: headless_worker [PASSES [LAST_PNG]]  (default 200 passes)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "app/transfer_worker.h"
#include "common/session_state.h"
#include "device/buffers.h"
#include "device/device_link.h"
#include "panelview/png_gray.h"
#include "platform/screen.h"
#include "platform/sim/sim_timed_message_box.h"
#include "simworld/realtime_platform.h"

namespace {

using WallClock = std::chrono::steady_clock;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kDispMode800x600 = 1;

// Vertical stripes of gray steps, so every band has edges and shades.
std::vector<std::uint32_t> stripes() {
  std::vector<std::uint32_t> pixels(std::size_t{kWidth} * kHeight);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t level = (i % kWidth / 40 * 37 + i / kWidth / 60 * 11) & 0xFF;
    pixels[i] = level << 16 | level << 8 | level;
  }
  return pixels;
}

// The stripes are gray, so the picture is its red channel.
bool writeDesktop(const char* path, const std::vector<std::uint32_t>& pixels) {
  std::vector<std::uint8_t> gray(pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) gray[i] = static_cast<std::uint8_t>(pixels[i] >> 16);
  std::vector<std::uint8_t> png;
  if (!panelview::encodeGrayPng(gray, kWidth, kHeight, png)) return false;
  std::FILE* f = std::fopen(path, "wbx");
  const bool written = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
  return f && std::fclose(f) == 0 && written;
}

// A pointer that draws nothing, so the panel shows the desktop alone.
CursorImage invisiblePointer() {
  CursorImage c;
  c.width = c.height = 32;
  c.andPlane.fill(0xFF);
  return c;
}

void prepareSession(SimTimedMessageBox& box) {
  SessionState& s = session();
  for (std::size_t i = 0; i < kDefaultGrayThresholds.size(); ++i) s.grayThresholds[i] = kDefaultGrayThresholds[i];
  s.messageBoxTimeout = &box;
  s.transferState = kTransferRun;
  s.disp_mode = kDispMode800x600;
  s.cap_mode = kCapPrimary;
  s.grayMode = kGrayA5;
  s.mainScreenForceMode = kForceNormal;
}

}  // namespace

int main(int argc, char** argv) {
  const int passes = argc > 1 ? std::atoi(argv[1]) : 200;
  const char* lastPng = argc > 2 ? argv[2] : nullptr;
  if (argc > 3 || passes <= 0) {
    std::fputs("usage: headless_worker [PASSES [LAST_PNG]]\n", stderr);
    return 2;
  }
  RealTimeSimPlatform platform;
  SimTimedMessageBox box;
  prepareSession(box);
  if (OV_AllocBuffers() != kOk || !OV_OpenDevice()) {
    std::fputs("headless_worker: no panel opens\n", stderr);
    return 1;
  }
  std::vector<std::uint32_t> other = stripes();
  {
    std::lock_guard g(platform.desktopLock);
    platform.displays.setSize(SimDisplays::kPrimaryName, kWidth, kHeight);
    platform.displays.primary().picture.pixels = other;
    platform.screen.setCursor(invisiblePointer());
  }
  for (std::uint32_t& p : other) p = ~p & 0xFFFFFFu;

  int done = 0;
  const auto start = WallClock::now();
  for (; done < passes; ++done) {
    {
      std::lock_guard g(platform.desktopLock);
      platform.displays.primary().picture.pixels.swap(other);
    }
    // A user at work: the worker never rests as idle.
    session().activityFlag = 1;
    if (!TransferPass(0)) break;
  }
  const double seconds = std::chrono::duration<double>(WallClock::now() - start).count();
  OV_CloseDevice();
  OV_FreeBuffers();
  if (lastPng && !writeDesktop(lastPng, platform.displays.primary().picture.pixels)) {
    std::fprintf(stderr, "headless_worker: cannot write '%s'\n", lastPng);
    return 1;
  }

  std::printf("%d passes in %.1f s: %.1f frames per s\n", done, seconds, done / seconds);
  const std::vector<SimTimedMessageBox::Box> boxes = box.boxes();
  for (const SimTimedMessageBox::Box& b : boxes) std::printf("box: %s: %s\n", b.caption.c_str(), b.text.c_str());
  return done == passes && boxes.empty() ? 0 : 1;
}
