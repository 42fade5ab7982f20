#include "device/frame_upload.h"

#include <array>
#include <cstring>

#include "common/session_state.h"
#include "device/device_link.h"
#include "imaging/conversions.h"
#include "imaging/frame_format.h"
#include "log/log.h"
#include "platform/platform.h"

namespace {

// The landscape 1-bit members pace the panel with this pause between pieces
// and before their update.
constexpr std::uint32_t kPiecePauseMs = 26;
// Keeps an idle worker from spinning when nothing changed.
constexpr std::uint32_t kUnchangedPauseMs = 100;

constexpr const char* kPieceTexts[] = {
    "cannot send 1st piece of image", "cannot send 2nd piece of image",
    "cannot send 3rd piece of image", "cannot send 4th piece of image"};
constexpr const char* kUpdateText = "cannot update normalAddr with CB 0x0c 1";

using Order = std::array<int, frame::kBands>;
constexpr Order kInOrder = {0, 1, 2, 3};
constexpr Order kMiddleFirst = {1, 2, 0, 3};

struct Member {
  int id;  // recorded with the shadow; never 0
  const char* name;
  void (*convert)();
  bool fourBit;
  Order order;
  bool pauses;
};

constexpr unsigned kAllBands = (1u << frame::kBands) - 1;

unsigned bandBit(int band) { return 1u << band; }

std::uint32_t bandAddress(std::uint32_t base, int band) {
  return base + static_cast<std::uint32_t>(band) * panel::kBandStride;
}

ConversionInputs conversionInputs() {
  const SessionState& s = session();
  ConversionInputs in;
  in.captureGeneration = s.captureGeneration;
  for (std::size_t i = 0; i < in.grayThresholds.size(); ++i) in.grayThresholds[i] = s.grayThresholds[i];
  in.screenWidth = s.curScreenWidth;
  in.screenHeight = s.curScreenHeight;
  return in;
}

// Nothing to send: 1-bit members end the panel's driving, and the worker
// rests a while.
void unchanged(const Member& m) {
  if (!m.fourBit && OV_update(panel::normalAddr, panel::kCodeEndDriving) != kOk) {
    LogInfo("%s:stop monitor voltage controller failed.\n", "OV_endeink");
  }
  platform().clock->sleepMs(kUnchangedPauseMs);
}

// A piece goes out when its bytes differ from the shadow or when the panel may
// hold something else there: after a failed pass (its pieces may have reached
// the live slot, its update may have been carried out) or when the shadow holds
// another upload's frame, whose bytes mean other pixels.
ResultCode run(const Member& m) {
  SessionState& s = session();
  Clock& clock = *platform().clock;
  const ConversionInputs inputs = conversionInputs();
  // The frame the panel shows was made from these very inputs: converting
  // and comparing again would find every piece unchanged.
  if (s.shadowUpload == m.id && s.staleBands == 0 && s.shadowInputs == inputs) {
    unchanged(m);
    return kOk;
  }
  m.convert();
  if (s.shadowUpload != 0 && s.shadowUpload != m.id) s.staleBands = kAllBands;
  const std::size_t piece = m.fourBit ? frame::kBandBytes4bpp : frame::kBandBytes1bpp;
  const std::uint8_t dataCode = m.fourBit ? panel::kCodeUpload4bpp : panel::kCodeUpload1bpp;
  const std::uint8_t* frameBytes = s.frameBuffer.get();
  unsigned attempted = 0;
  for (int position = 0; position < frame::kBands; ++position) {
    const int band = m.order[position];
    const std::uint8_t* bytes = frameBytes + band * piece;
    if (!(s.staleBands & bandBit(band)) &&
        std::memcmp(bytes, s.shadowBuffer.get() + band * piece, piece) == 0) {
      continue;
    }
    if (position > 0 && m.pauses) clock.sleepMs(kPiecePauseMs);
    attempted |= bandBit(band);
    ResultCode r = OV_SendToUsb(bytes, bandAddress(panel::normalAddr, band),
                                static_cast<std::uint32_t>(piece), dataCode);
    if (r != kOk) {
      s.staleBands |= attempted;
      LogError("%s:ret(0x%.04x):%s\n", m.name, r, kPieceTexts[position]);
      return r;
    }
  }
  if (!attempted) {
    s.shadowUpload = m.id;
    s.shadowInputs = inputs;
    unchanged(m);
    return kOk;
  }
  if (m.pauses) clock.sleepMs(kPiecePauseMs);
  ResultCode r = OV_update(panel::normalAddr, m.fourBit ? panel::kCodeShow4bpp : panel::kCodeShow1bpp);
  if (r != kOk) {
    s.staleBands |= attempted;
    LogError("%s:ret(0x%.04x):%s\n", m.name, r, kUpdateText);
    return r;
  }
  std::memcpy(s.shadowBuffer.get(), frameBytes, piece * frame::kBands);
  s.shadowUpload = m.id;
  s.shadowInputs = inputs;
  s.staleBands = 0;
  return kOk;
}

}  // namespace

ResultCode OV_A5_S() { return run({1, "OV_A5_S", OV_Conv_A5_S, false, kMiddleFirst, true}); }
ResultCode OV_A2_S() { return run({2, "OV_A2_S", OV_Conv_A2_S, false, kInOrder, true}); }
ResultCode OV_A16_S() { return run({3, "OV_A16_S", OV_Conv_A16_S, true, kMiddleFirst, false}); }
ResultCode OV_A5_S_H() { return run({4, "OV_A5_S_H", OV_Conv_A5_S_H, false, kInOrder, false}); }
ResultCode OV_A2_S_H() { return run({5, "OV_A2_S_H", OV_Conv_A2_S_H, false, kInOrder, false}); }
ResultCode OV_A16_S_H() { return run({6, "OV_A16_S_H", OV_Conv_A16_S_H, true, kInOrder, false}); }
ResultCode OV_A5_L() { return run({7, "OV_A5_L", OV_Conv_A5_L, false, kInOrder, true}); }
ResultCode OV_A2_L() { return run({8, "OV_A2_L", OV_Conv_A2_L, false, kInOrder, true}); }
ResultCode OV_A16_L() { return run({9, "OV_A16_L", OV_Conv_A16_L, true, kInOrder, false}); }
ResultCode OV_A5_Resize() {
  return run({10, "OV_A5_Resize", OV_Conv_A5_Resize, false, kInOrder, true});
}
ResultCode OV_A2_Resize() {
  return run({11, "OV_A2_Resize", OV_Conv_A2_Resize, false, kInOrder, true});
}
ResultCode OV_A16_Resize() {
  return run({12, "OV_A16_Resize", OV_Conv_A16_Resize, true, kInOrder, false});
}
ResultCode OV_A2_L_H() { return run({13, "OV_A2_L_H", OV_Conv_A2_L_H, false, kInOrder, false}); }
ResultCode OV_A16_L_H() { return run({14, "OV_A16_L_H", OV_Conv_A16_L_H, true, kInOrder, false}); }

ResultCode OV_A5_S_BOOTUP_IMAGE(std::uint32_t baseAddress, bool storeOnly) {
  static constexpr const char* kName = "OV_A5_S_BOOTUP_IMAGE";
  OV_Conv_A5_S();
  const std::uint8_t* frameBytes = session().frameBuffer.get();
  for (int position = 0; position < frame::kBands; ++position) {
    const int band = kMiddleFirst[position];
    ResultCode r = OV_SendToUsb(frameBytes + band * frame::kBandBytes1bpp,
                                bandAddress(baseAddress, band),
                                static_cast<std::uint32_t>(frame::kBandBytes1bpp),
                                panel::kCodeUpload1bpp);
    if (r != kOk) {
      LogError("%s:ret(0x%.04x):%s\n", kName, r, kPieceTexts[position]);
      return r;
    }
  }
  if (storeOnly) return kOk;
  ResultCode r = OV_update(baseAddress, panel::kCodeShowImage);
  if (r != kOk) LogError("%s:ret(0x%.04x):%s\n", kName, r, kUpdateText);
  return r;
}
