// The core's captures over the X11 ports, reading back only what the server
// reports drawn: after every step of random drawing, pointer moves and
// cursor changes, captureBuffer is byte for byte what a whole capture of the
// same moment makes, in every fit and on the extension display. Each test
// has an X server of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "capture/screen_capture.h"
#include "known_window.h"
#include "own_xvfb.h"
#include "platform/x11/randr_displays.h"
#include "platform/x11/shm_screen.h"
#include "root_painter.h"
#include "support/sim_session.h"

namespace {

// Cursor-font glyphs the steps switch between.
constexpr int kGlyphs[] = {68, 2, 34, 152};

struct FitCase {
  const char* name;
  int fit;             // mainScreenForceMode; -1: the extension capture
  int screenW, screenH;
  int pictureW, pictureH;  // the panel size, or the extension display's
  int extX, extY;          // the extension display's place
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

DisplayMode sized(int w, int h) {
  DisplayMode m;
  m.fields = DisplayMode::kPelsWidth | DisplayMode::kPelsHeight;
  m.pelsWidth = static_cast<std::uint32_t>(w);
  m.pelsHeight = static_cast<std::uint32_t>(h);
  return m;
}

class DamageCaptureTest : public testing::Test {
 protected:
  DamageCaptureTest() : DamageCaptureTest(std::vector<std::string>{}) {}
  explicit DamageCaptureTest(std::vector<std::string> serverArguments)
      : server_(withScreen(std::move(serverArguments))) {
    for (auto [w, h] : {std::pair{1600, 1200}, {1280, 1024}, {800, 600}}) offerMode(x_, "screen", w, h);
    ports_.displays = &displays_;
    ports_.screen = &tracked_;
    installPlatform(&ports_);
  }
  ~DamageCaptureTest() override { installPlatform(&original_); }

  static std::vector<std::string> withScreen(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"-screen", "0", "3200x2000x24", "-noreset"});
    return arguments;
  }

  const char* name() const { return server_.display().c_str(); }

  void setPrimary(int w, int h) { ASSERT_EQ(displays_.changePrimary(sized(w, h)), kDisplayChangeSuccessful); }

  // Attached by the displays port (right of the primary, on a screen grown
  // for it), then moved to (x, y) as another client of the desktop may.
  void placeExtension(int x, int y, int w, int h) {
    ASSERT_EQ(displays_.changeDevice(RandrDisplays::kExtensionName, sized(w, h), 0), kDisplayChangeSuccessful);
    ASSERT_TRUE(placeMonitor(x_, RandrDisplays::kExtensionName, x, y, w, h));
  }

  // Captures through the tracked port, then through the untracked one at the
  // same moment, and compares; the session is left as the tracked capture
  // left it. Returns whether the tracked capture wrote the buffer.
  bool captureAndCompare(const std::function<ResultCode()>& capture, int w, int h, const char* step) {
    SessionState& s = session();
    const std::size_t bytes = pictureStride(w) * h;
    const std::uint64_t before = s.captureGeneration;
    const std::vector<std::uint8_t> earlier(s.captureBuffer.get(), s.captureBuffer.get() + bytes);
    ports_.screen = &tracked_;
    EXPECT_EQ(capture(), kOk) << step;
    const std::uint64_t generation = s.captureGeneration;
    const CaptureRecord record = s.lastCapture;
    const std::vector<std::uint8_t> tracked(s.captureBuffer.get(), s.captureBuffer.get() + bytes);
    if (generation == before) {
      EXPECT_EQ(tracked, earlier) << step << ": the buffer changed uncounted";
    } else {
      expectOnlyNamedLinesWritten(record, before, earlier, tracked, w, step);
    }

    ports_.screen = &whole_;
    EXPECT_EQ(capture(), kOk) << step;
    const std::uint8_t* whole = s.captureBuffer.get();
    const auto diff = std::mismatch(tracked.begin(), tracked.end(), whole);
    EXPECT_EQ(diff.first, tracked.end()) << step << ": first difference at byte " << diff.first - tracked.begin()
                                         << " (row " << (diff.first - tracked.begin()) / pictureStride(w)
                                         << " from the bottom)";
    std::copy(tracked.begin(), tracked.end(), s.captureBuffer.get());
    s.captureGeneration = generation;
    s.lastCapture = record;
    return generation != before;
  }

  // The upload converts again only the lines the record names as written
  // over the buffer it last converted: every other line must be as it was.
  static void expectOnlyNamedLinesWritten(const CaptureRecord& record, std::uint64_t before,
                                          const std::vector<std::uint8_t>& earlier,
                                          const std::vector<std::uint8_t>& now, int w, const char* step) {
    ASSERT_TRUE(record.valid) << step;
    EXPECT_EQ(record.written.over, before) << step;
    const std::size_t stride = pictureStride(w);
    const std::size_t lines = now.size() / stride;
    for (std::size_t line = 0; line < lines; ++line) {
      const bool named = static_cast<int>(line) >= record.written.first &&
                         static_cast<int>(line) < record.written.first + record.written.count;
      if (named) continue;
      const std::size_t at = line * stride;
      EXPECT_TRUE(std::equal(now.begin() + at, now.begin() + at + stride, earlier.begin() + at))
          << step << ": line " << line << " changed but is not named written";
    }
  }

  OwnXvfb server_;
  XcbConnection x_{name()};
  RootPainter painter_{x_};
  SimSession session_;
  Platform original_ = platform();
  Platform ports_ = platform();
  RandrDisplays displays_{name()};
  ShmScreen tracked_{name()};
  ShmScreen whole_{name(), ShmScreen::Transfer::SharedMemoryWhereAvailable, ShmScreen::Changes::Untracked};
};

class RandomSteps : public DamageCaptureTest, public testing::WithParamInterface<FitCase> {};

INSTANTIATE_TEST_SUITE_P(
    Fits, RandomSteps,
    testing::Values(FitCase{"Normal", kForceNormal, 1600, 1200, 1600, 1200, 0, 0},
                    FitCase{"NormalScreenLargerThanThePanel", kForceNormal, 1600, 1200, 800, 600, 0, 0},
                    FitCase{"NormalScreenSmallerThanThePanel", kForceNormal, 1280, 1024, 1600, 1200, 0, 0},
                    FitCase{"Stretch", kForceStretch, 1280, 1024, 1600, 1200, 0, 0},
                    FitCase{"Centre", kForceCentre, 1280, 1024, 1600, 1200, 0, 0},
                    FitCase{"ExtensionRightOfThePrimary", -1, 1280, 1024, 800, 600, 1280, 0},
                    FitCase{"ExtensionOverThePrimary", -1, 1280, 1024, 800, 600, 200, 400}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(RandomSteps, EveryCaptureIsTheWholeCapturesPicture) {
  const FitCase& c = GetParam();
  setPrimary(c.screenW, c.screenH);
  const bool ext = c.fit < 0;
  if (ext) placeExtension(c.extX, c.extY, c.pictureW, c.pictureH);
  session().mainScreenForceMode = ext ? kForceNormal : c.fit;
  const std::function<ResultCode()> capture = [&] {
    return ext ? OV_CaptureExtScreen() : OV_CaptureMainScreen(c.pictureW, c.pictureH);
  };
  // Where things are drawn and the pointer goes: the desktop around both displays.
  const int deskW = ext ? std::max(c.screenW, c.extX + c.pictureW) : c.screenW + 40;
  const int deskH = ext ? std::max(c.screenH, c.extY + c.pictureH) : c.screenH + 40;
  std::mt19937 random(20240611);
  auto upTo = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

  painter_.setCursor(kGlyphs[0]);
  painter_.movePointer(c.screenW / 2, c.screenH / 2);
  EXPECT_TRUE(captureAndCompare(capture, c.pictureW, c.pictureH, "first"));
  for (int step = 0; step < 60; ++step) {
    const int action = upTo(5);
    const std::string what = "step " + std::to_string(step) + " action " + std::to_string(action);
    switch (action) {
      case 0:
        for (int n = upTo(3) + 1; n > 0; --n) {
          painter_.fill(upTo(deskW), upTo(deskH), upTo(300) + 1, upTo(200) + 1, random() & 0xFFFFFF);
        }
        break;
      case 1:
        painter_.text(upTo(deskW), upTo(deskH), "Kelvaro e-ink " + std::to_string(step), random() & 0xFFFFFF,
                      random() & 0xFFFFFF);
        break;
      case 2:
        // Mostly onto the captured display, where the pointer is drawn.
        if (upTo(4) == 0) {
          painter_.movePointer(upTo(deskW), upTo(deskH));
        } else if (ext) {
          painter_.movePointer(c.extX + upTo(c.pictureW), c.extY + upTo(c.pictureH));
        } else {
          painter_.movePointer(upTo(c.screenW), upTo(c.screenH));
        }
        break;
      case 3:
        painter_.setCursor(kGlyphs[upTo(4)]);
        break;
      default:
        break;
    }
    const bool wrote = captureAndCompare(capture, c.pictureW, c.pictureH, what.c_str());
    if (action == 4) {
      EXPECT_FALSE(wrote) << what << ": nothing changed, nothing is read";
    }
  }
}

TEST_F(DamageCaptureTest, ASmallDrawingIsReadBackAloneAndTheRestIsKept) {
  setPrimary(1600, 1200);
  painter_.movePointer(1590, 10);
  SessionState& s = session();
  ASSERT_EQ(OV_CaptureMainScreen(1600, 1200), kOk);
  // A mark the capture cannot have made, in a row far from the drawing and
  // the pointer: a capture that reads only what changed keeps it.
  const std::size_t stride = pictureStride(1600);
  std::uint8_t* untouchedRow = s.captureBuffer.get() + 100 * stride;
  std::fill_n(untouchedRow, stride, std::uint8_t{0x5A});
  painter_.fill(100, 600, 80, 20, 0x00FF00);
  ASSERT_EQ(OV_CaptureMainScreen(1600, 1200), kOk);
  EXPECT_EQ(std::count(untouchedRow, untouchedRow + stride, 0x5A), static_cast<long>(stride));
  const std::uint8_t* drawn = s.captureBuffer.get() + (1199 - 610) * stride + 120 * 3;
  EXPECT_EQ(drawn[0], 0x00);
  EXPECT_EQ(drawn[1], 0xFF);
  EXPECT_EQ(drawn[2], 0x00);
}

// Another write of the buffer (a clear-blur frame, a start picture) shows in
// captureGeneration: the next capture is a whole one.
TEST_F(DamageCaptureTest, AnotherWriteOfTheBufferMakesTheNextCaptureWhole) {
  setPrimary(800, 600);
  SessionState& s = session();
  ASSERT_EQ(OV_CaptureMainScreen(800, 600), kOk);
  const std::vector<std::uint8_t> picture(s.captureBuffer.get(), s.captureBuffer.get() + pictureStride(800) * 600);
  std::fill_n(s.captureBuffer.get(), picture.size(), std::uint8_t{0});
  ++s.captureGeneration;
  ASSERT_EQ(OV_CaptureMainScreen(800, 600), kOk);
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), s.captureBuffer.get()));
}

TEST_F(DamageCaptureTest, AModeChangeMakesAWholeCaptureLoggedOnce) {
  setPrimary(1600, 1200);
  session().mainScreenForceMode = kForceCentre;
  const auto capture = [] { return OV_CaptureMainScreen(1600, 1200); };
  captureAndCompare(capture, 1600, 1200, "before");
  setPrimary(1280, 1024);
  EXPECT_TRUE(captureAndCompare(capture, 1600, 1200, "after the change"));
  painter_.fill(10, 10, 20, 20, 0xFF0000);
  captureAndCompare(capture, 1600, 1200, "a drawing after");
  const std::string log = session_.log();
  const std::string line = "OV_CaptureMainScreen: the screen is read whole: ";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line), log.rfind(line)) << log;
}

// The server tells no client of a monitor moved; the port still reads the
// extension display at its new place.
TEST_F(DamageCaptureTest, TheExtensionDisplayIsReadWhereItWasMoved) {
  setPrimary(1280, 1024);
  placeExtension(1280, 0, 800, 600);
  painter_.fill(0, 0, 2080, 1024, 0x336699);
  painter_.fill(1300, 10, 100, 100, 0xFFFFFF);
  const auto capture = [] { return OV_CaptureExtScreen(); };
  captureAndCompare(capture, 800, 600, "at the top");
  // Lower on the same screen: its size, and so RandR's reports, stay.
  placeExtension(1280, 400, 800, 600);
  EXPECT_TRUE(captureAndCompare(capture, 800, 600, "lower"));
}

class WithoutDamageTest : public DamageCaptureTest {
 protected:
  WithoutDamageTest() : DamageCaptureTest({"-extension", "DAMAGE"}) {}
};

TEST_F(WithoutDamageTest, EveryCaptureIsWholeWithOneLogLine) {
  ASSERT_FALSE(tracked_.tracksChanges());
  setPrimary(800, 600);
  const auto capture = [] { return OV_CaptureMainScreen(800, 600); };
  for (int step = 0; step < 3; ++step) {
    painter_.fill(10 * step, 10, 20, 20, 0x0000FF);
    EXPECT_TRUE(captureAndCompare(capture, 800, 600, "step"));
  }
  EXPECT_TRUE(captureAndCompare(capture, 800, 600, "nothing drawn"));
  const std::string log = session_.log();
  const std::string line =
      "OV_CaptureMainScreen: the screen is read whole: the X server does not report what is drawn (no DAMAGE).\n";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line), log.rfind(line)) << log;
}

}  // namespace
