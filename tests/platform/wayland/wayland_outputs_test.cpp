// The outputs of a real sway session (scripts/with-sway) changed through the
// displays port: the primary output's mode there and back, and the extension
// display made as a virtual output, captured and taken off the desktop, each
// read back from sway itself (swaymsg -t get_outputs); and the primary where
// the compositor lacks the output management protocol.

#include "platform/wayland/wayland_outputs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/wayland/capture_method.h"
#include "platform/wayland/wayland_screen.h"
#include "sized_mode.h"

namespace {

// Taken from swaymsg's JSON: active, rect.x, and the width and height of current_mode.
struct SwayOutput {
  bool active = false;
  int x = 0;
  int width = 0;  // of the current mode
  int height = 0;
};

// The output as sway describes it to swaymsg; none when sway does not list it.
std::optional<SwayOutput> swayOutput(const std::string& name) {
  // The exit status of swaymsg is ignored; text that does not parse gives an empty array, so the
  // result is nullopt.
  FILE* pipe = popen("swaymsg -r -t get_outputs", "r");
  if (!pipe) return std::nullopt;
  std::string text;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, n);
  pclose(pipe);
  // The first entry with a matching name wins; a missing field reads as 0 or false by the QJson
  // defaults.
  for (const QJsonValue& v : QJsonDocument::fromJson(QByteArray::fromStdString(text)).array()) {
    const QJsonObject o = v.toObject();
    if (o.value("name").toString().toStdString() != name) continue;
    const QJsonObject mode = o.value("current_mode").toObject();
    return SwayOutput{o.value("active").toBool(), o.value("rect").toObject().value("x").toInt(),
                      mode.value("width").toInt(), mode.value("height").toInt()};
  }
  return std::nullopt;
}

// Skips without a Wayland display; device 0 from enumDevice is taken as the primary.
class WaylandOutputsTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no Wayland session (run under scripts/with-sway)";
    ASSERT_TRUE(outputs_.ok()) << outputs_.error();
    ASSERT_TRUE(outputs_.enumDevice(0, primary_));
  }

  WaylandOutputs outputs_;
  DisplayDevice primary_;
};

TEST_F(WaylandOutputsTest, ThePrimaryTakesAPanelSizeAndGoesBack) {
  const std::optional<SwayOutput> before = swayOutput(primary_.name);
  ASSERT_TRUE(before);
  // A headless output lists no panel size: it takes a custom mode.
  const bool small = before->width == 800 && before->height == 600;
  const std::uint32_t w = small ? 1600 : 800;
  const std::uint32_t h = small ? 1200 : 600;
  ASSERT_EQ(outputs_.changePrimary(sized(w, h)), kDisplayChangeSuccessful);
  const std::optional<SwayOutput> changed = swayOutput(primary_.name);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->width, static_cast<int>(w));
  EXPECT_EQ(changed->height, static_cast<int>(h));
  EXPECT_EQ(outputs_.primarySize().width, static_cast<int>(w)) << "the port reads what sway set";

  // The primary is put back at the size read before, and sway must show it again.
  ASSERT_EQ(outputs_.changePrimary(sized(before->width, before->height)), kDisplayChangeSuccessful);
  const std::optional<SwayOutput> back = swayOutput(primary_.name);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, before->width);
  EXPECT_EQ(back->height, before->height);
}

TEST_F(WaylandOutputsTest, TheExtensionIsAVirtualOutputRightOfThePrimaryCapturedAndTakenOff) {
  // The extension must be available; otherwise extensionError's text explains why.
  ASSERT_EQ(outputs_.extensionUnavailable(), "") << outputs_.extensionError();
  DisplayDevice ext;
  std::uint32_t i = 0;
  while (outputs_.enumDevice(i, ext) && std::string(ext.name) != "KELVARO-1") ++i;
  ASSERT_STREQ(ext.name, "KELVARO-1");
  EXPECT_STREQ(ext.deviceString, "USB Graphics Adapter");
  EXPECT_FALSE(ext.attached);

  // Attached as the core does it: stored, then applied; resized at once.
  DisplayMode attach = sized(800, 600);
  attach.fields |= DisplayMode::kPosition;
  // kChangeNoReset only stores the mode, so no sway output exists yet and outputName still returns
  // the device name.
  ASSERT_EQ(outputs_.changeDevice(ext.name, attach, kChangeUpdateRegistry | kChangeNoReset),
            kDisplayChangeSuccessful);
  EXPECT_EQ(outputs_.outputName(ext.name), "KELVARO-1") << "nothing made before the global apply";
  // The global apply makes the virtual output, and from then on outputName maps the device to
  // sway's own name for it.
  ASSERT_EQ(outputs_.applyStored(), kDisplayChangeSuccessful);
  const std::string made = outputs_.outputName(ext.name);
  ASSERT_NE(made, "KELVARO-1") << "named after sway's output";
  // kChangeReset applies at once: the output goes from 800x600 to 600x800.
  ASSERT_EQ(outputs_.changeDevice(ext.name, sized(600, 800), kChangeUpdateRegistry | kChangeReset),
            kDisplayChangeSuccessful);
  const std::optional<SwayOutput> shown = swayOutput(made);
  const std::optional<SwayOutput> primary = swayOutput(primary_.name);
  ASSERT_TRUE(shown && primary);
  EXPECT_TRUE(shown->active);
  EXPECT_EQ(shown->width, 600);
  EXPECT_EQ(shown->height, 800);
  // The output is placed right of the primary: with the primary at x 0 and 1280 wide it starts at
  // x 1280.
  EXPECT_EQ(shown->x, primary->x + primary->width);
  DisplayMode current;
  ASSERT_TRUE(outputs_.currentMode(ext.name, current));
  EXPECT_EQ(current.pelsWidth, 600u);

  // Captured by the device's name, as the core asks for it, through either
  // method: the frames are the virtual output's, 800 rows tall.
  const std::filesystem::path chooser = std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "kelvaro-test-output";
  // The output's sway name is written to a file in the runtime directory before either method
  // opens the display, and removed after both have run.
  std::ofstream(chooser) << made << "\n";
  const std::filesystem::path tokens = std::filesystem::temp_directory_path() / ("kelvaro-ext-" + std::to_string(getpid()));
  for (CaptureMethod method : {CaptureMethod::Screencopy, CaptureMethod::Portal}) {
    // Each screen maps the device name to sway's output name before asking that method's frame
    // sources; tokens is the state folder they are given.
    WaylandScreen screen([&, sources = frameSources(method, tokens.string())](const std::string& d) {
      return sources(outputs_.outputName(d));
    });
    const ScreenObject display = screen.openDisplay(ext.name);
    ASSERT_NE(display, 0u) << captureMethodName(method);
    const ScreenObject bitmap = screen.createBitmap(display, 600, 800);
    // Row 799 is the last of 800, so copying that single row shows the frames are as tall as the
    // 600x800 output.
    EXPECT_TRUE(screen.copyRows(display, bitmap, 799, 1)) << captureMethodName(method);
    screen.release(bitmap);
    screen.release(display);
  }
  std::filesystem::remove(chooser);
  std::filesystem::remove_all(tokens);

  // Stored without applying; the applyStored below either takes the output off or reports that
  // sway still shows it.
  ASSERT_EQ(outputs_.changeDevice(ext.name, DisplayMode{.fields = DisplayMode::kPelsWidth | DisplayMode::kPelsHeight},
                                  kChangeUpdateRegistry | kChangeNoReset),
            kDisplayChangeSuccessful);
  // Taken off, or said not to be where sway keeps it on (as sway 1.7 does
  // with a headless output).
  const DisplayChangeResult off = outputs_.applyStored();
  const std::optional<SwayOutput> gone = swayOutput(made);
  const bool shownStill = gone && gone->active;
  // The result must agree with sway: failure while the output is still active, success once it is
  // gone.
  EXPECT_EQ(off, shownStill ? kDisplayChangeFailed : kDisplayChangeSuccessful);
  // The same index is read again, and attached must match what sway shows.
  ASSERT_TRUE(outputs_.enumDevice(i, ext));
  EXPECT_EQ(ext.attached, shownStill);
}

TEST(WaylandOutputsWithoutSway, NoExtensionDisplayIsListedAndTheUserIsToldWhy) {
  const char* sock = std::getenv("SWAYSOCK");
  if (!std::getenv("WAYLAND_DISPLAY") || !sock) GTEST_SKIP() << "no sway session (run under scripts/with-sway)";
  const std::string kept = sock;
  // SWAYSOCK is unset only while this object is built and restored at once, so later tests still
  // find sway.
  unsetenv("SWAYSOCK");
  WaylandOutputs outputs;
  setenv("SWAYSOCK", kept.c_str(), 1);
  ASSERT_TRUE(outputs.ok()) << outputs.error();
  EXPECT_NE(outputs.extensionUnavailable(), "");
  EXPECT_NE(outputs.extensionError(), "");
  DisplayDevice d;
  // No listed device may carry the extension's device string.
  for (std::uint32_t i = 0; outputs.enumDevice(i, d); ++i) EXPECT_STRNE(d.deviceString, "USB Graphics Adapter");
  EXPECT_NE(outputs.changeDevice("KELVARO-1", sized(800, 600), kChangeUpdateRegistry), kDisplayChangeSuccessful);
}

// The session seen through a socket that hides wlr-output-management.
class WithoutOutputManagementTest : public testing::Test {
 protected:
  // Starts a python proxy on a new socket in the runtime directory that forwards to the real
  // display but hides zwlr_output_manager_v1. SetUp polls up to 1000 times 10 ms (10 s) for the
  // socket to appear, then points WAYLAND_DISPLAY at it by its name relative to the runtime
  // directory.
  void SetUp() override {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!display || !runtime) GTEST_SKIP() << "no Wayland session (run under scripts/with-sway)";
    display_ = display;
    const std::string hidden = "kelvaro-hidden-" + std::to_string(getpid());
    socket_ = std::string(runtime) + "/" + hidden;
    const std::string script = KELVARO_SOURCE_DIR "/scripts/wayland-hide-globals";
    const std::string upstream = std::string(runtime) + "/" + display;
    const char* argv[] = {"python3", script.c_str(), socket_.c_str(), upstream.c_str(),
                          "zwlr_output_manager_v1", nullptr};
    ASSERT_EQ(posix_spawnp(&proxy_, "python3", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    struct stat st {};
    for (int i = 0; i < 1000 && stat(socket_.c_str(), &st) != 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(stat(socket_.c_str(), &st), 0) << "the hiding socket did not come up";
    setenv("WAYLAND_DISPLAY", hidden.c_str(), 1);
  }
  // The display is restored only if SetUp saved it, and the proxy is stopped and reaped only if it
  // was spawned.
  void TearDown() override {
    if (!display_.empty()) setenv("WAYLAND_DISPLAY", display_.c_str(), 1);
    if (proxy_ > 0) {
      kill(proxy_, SIGTERM);
      waitpid(proxy_, nullptr, 0);
    }
  }

  std::string display_;
  std::string socket_;
  // Stays 0 when the proxy was never spawned.
  pid_t proxy_ = 0;
};

TEST_F(WithoutOutputManagementTest, APanelSizeIsLeftToTheProgramToFitAndOthersAreRefused) {
  WaylandOutputs outputs;
  ASSERT_TRUE(outputs.ok()) << outputs.error();
  DisplayDevice primary;
  ASSERT_TRUE(outputs.enumDevice(0, primary));
  const std::optional<SwayOutput> before = swayOutput(primary.name);
  ASSERT_TRUE(before);
  // A size other than the current one: 800x600 when the output is 1600 wide, 1600x1200 otherwise.
  const std::uint32_t w = before->width == 1600 ? 800 : 1600;
  const std::uint32_t h = before->width == 1600 ? 600 : 1200;
  // That size must come back as unreachable, 1024x768 as a plain failure, and in neither case may
  // sway's mode change.
  EXPECT_EQ(outputs.changePrimary(sized(w, h)), kDisplayChangeSizeUnreachable);
  EXPECT_EQ(outputs.changePrimary(sized(1024, 768)), kDisplayChangeFailed);
  const std::optional<SwayOutput> after = swayOutput(primary.name);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->width, before->width) << "the output keeps its mode";
  EXPECT_EQ(after->height, before->height);
}

}  // namespace
