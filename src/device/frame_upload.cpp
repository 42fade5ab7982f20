#include "device/frame_upload.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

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

// Conversions of some source lines only, for the members whose frame rows
// each show one source line (or two, doubled).
struct LineConversion {
  void (*convert)(int first, int count);
  bool doubled;  // an 800 x 600 source, line r on frame rows 2r + 1 and 2r + 2
};

struct Member {
  int id;  // recorded with the shadow; never 0
  const char* name;
  void (*convert)();
  bool fourBit;
  Order order;
  bool pauses;
  LineConversion lines{};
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

bool sameButCapture(ConversionInputs a, const ConversionInputs& b) {
  a.captureGeneration = b.captureGeneration;
  return a == b;
}

// The bands holding frame rows first .. first + count - 1, within the frame.
unsigned bandsOfRows(int first, int count) {
  const int last = std::min(first + count, frame::kRows) - 1;
  unsigned bands = 0;
  if (count <= 0) return bands;
  for (int band = first / frame::kBandRows; band <= last / frame::kBandRows; ++band) bands |= bandBit(band);
  return bands;
}

// The captured lines that differ from those the frame was converted from,
// when the capture says which: it wrote them over the very buffer the frame
// was made from, and the member reads a picture of the size it wrote.
std::optional<WrittenLines> changedLines(const Member& m, const ConversionInputs& inputs) {
  const SessionState& s = session();
  const CaptureRecord& c = s.lastCapture;
  const int width = m.lines.doubled ? frame::kColumns / 2 : frame::kColumns;
  const int height = m.lines.doubled ? frame::kRows / 2 : frame::kRows;
  if (!m.lines.convert || s.frameUpload != m.id || !sameButCapture(s.frameInputs, inputs) || !c.valid ||
      c.generation != inputs.captureGeneration || c.written.over != s.frameInputs.captureGeneration ||
      c.pictureWidth != width || c.pictureHeight != height) {
    return std::nullopt;
  }
  return c.written;
}

// Brings the frame buffer to the member's conversion of `inputs`; returns
// the bands that may have changed since it last held one of its frames.
unsigned convert(const Member& m, const ConversionInputs& inputs) {
  SessionState& s = session();
  unsigned changed = kAllBands;
  if (const std::optional<WrittenLines> lines = changedLines(m, inputs)) {
    m.lines.convert(lines->first, lines->count);
    changed = m.lines.doubled ? bandsOfRows(2 * lines->first + 1, 2 * lines->count)
                              : bandsOfRows(lines->first, lines->count);
  } else {
    m.convert();
  }
  s.frameUpload = m.id;
  s.frameInputs = inputs;
  return changed;
}

// A pass that ends early leaves bands uncompared: the next one converts and
// compares the whole frame.
ResultCode brokeOff(const Member& m, unsigned attempted, ResultCode r, const char* text) {
  SessionState& s = session();
  s.staleBands |= attempted;
  s.frameUpload = 0;
  LogError("%s:ret(0x%.04x):%s\n", m.name, r, text);
  return r;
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
  // Bands the conversion left alone still equal the shadow: the last pass of
  // this member compared them all, and the shadow has not changed since.
  const unsigned changed = convert(m, inputs);
  if (s.shadowUpload != 0 && s.shadowUpload != m.id) s.staleBands = kAllBands;
  const std::size_t piece = m.fourBit ? frame::kBandBytes4bpp : frame::kBandBytes1bpp;
  const std::uint8_t dataCode = m.fourBit ? panel::kCodeUpload4bpp : panel::kCodeUpload1bpp;
  const std::uint8_t* frameBytes = s.frameBuffer.get();
  unsigned attempted = 0;
  for (int position = 0; position < frame::kBands; ++position) {
    const int band = m.order[position];
    const std::uint8_t* bytes = frameBytes + band * piece;
    if (!(s.staleBands & bandBit(band)) &&
        (!(changed & bandBit(band)) || std::memcmp(bytes, s.shadowBuffer.get() + band * piece, piece) == 0)) {
      continue;
    }
    if (position > 0 && m.pauses) clock.sleepMs(kPiecePauseMs);
    attempted |= bandBit(band);
    ResultCode r = OV_SendToUsb(bytes, bandAddress(panel::normalAddr, band),
                                static_cast<std::uint32_t>(piece), dataCode);
    if (r != kOk) return brokeOff(m, attempted, r, kPieceTexts[position]);
  }
  if (!attempted) {
    s.shadowUpload = m.id;
    s.shadowInputs = inputs;
    unchanged(m);
    return kOk;
  }
  if (m.pauses) clock.sleepMs(kPiecePauseMs);
  ResultCode r = OV_update(panel::normalAddr, m.fourBit ? panel::kCodeShow4bpp : panel::kCodeShow1bpp);
  if (r != kOk) return brokeOff(m, attempted, r, kUpdateText);
  std::memcpy(s.shadowBuffer.get(), frameBytes, piece * frame::kBands);
  s.shadowUpload = m.id;
  s.shadowInputs = inputs;
  s.staleBands = 0;
  return kOk;
}

}  // namespace

ResultCode OV_A5_S() {
  return run({1, "OV_A5_S", OV_Conv_A5_S, false, kMiddleFirst, true, {OV_Conv_A5_S_Lines, true}});
}
ResultCode OV_A2_S() {
  return run({2, "OV_A2_S", OV_Conv_A2_S, false, kInOrder, true, {OV_Conv_A2_S_Lines, true}});
}
ResultCode OV_A16_S() {
  return run({3, "OV_A16_S", OV_Conv_A16_S, true, kMiddleFirst, false, {OV_Conv_A16_S_Lines, true}});
}
ResultCode OV_A5_S_H() { return run({4, "OV_A5_S_H", OV_Conv_A5_S_H, false, kInOrder, false}); }
ResultCode OV_A2_S_H() { return run({5, "OV_A2_S_H", OV_Conv_A2_S_H, false, kInOrder, false}); }
ResultCode OV_A16_S_H() { return run({6, "OV_A16_S_H", OV_Conv_A16_S_H, true, kInOrder, false}); }
ResultCode OV_A5_L() { return run({7, "OV_A5_L", OV_Conv_A5_L, false, kInOrder, true}); }
ResultCode OV_A2_L() {
  return run({8, "OV_A2_L", OV_Conv_A2_L, false, kInOrder, true, {OV_Conv_A2_L_Lines, false}});
}
ResultCode OV_A16_L() {
  return run({9, "OV_A16_L", OV_Conv_A16_L, true, kInOrder, false, {OV_Conv_A16_L_Lines, false}});
}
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
  session().frameUpload = 0;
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
