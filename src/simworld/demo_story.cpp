/*
 * Scripts a timed demo session on the simulated window system. schedule must run first: it stores
 * the panel handle and the start time that at adds to every offset, then queues the whole timeline
 * of tray menu choices, pointer and typing activity, a hotkey, a foreground switch, an unplug and
 * replug, a photo and the exit. Each step is either a simulated message or a Call run when its
 * time comes, and stop ends the story early by clearing every pending event.
 */
#include "simworld/demo_story.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/veldspan_dlg.h"
#include "app/veldspan_resources.h"
#include "panelsim.h"
#include "panelview/frame_view.h"
#include "panelview/png_gray.h"

namespace {

constexpr const char* kPanelName =
    "\\\\?\\USB#VID_0312&PID_000A#6&2f1c&0&1#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";
constexpr std::uint32_t kPointerStepMs = 40;
constexpr std::uint32_t kTypingStepMs = 300;
constexpr WindowHandle kDesktopWindow = 0x7001;
constexpr WindowHandle kEditorWindow = 0x7002;
constexpr int kPrimaryWidth = 1920;  // the extension desktop starts right of it
constexpr std::uint32_t kHotKeyC = 0x43;

// Timeline, in ms from the start of the program.
constexpr std::uint32_t kMirrorFrom = 2000, kHotKeyAt = 3000, kSwitchWindowAt = 4000;
constexpr std::uint32_t kExtensionAt = 5500, kUnplugAt = 8000, kReplugAt = 8800;
constexpr std::uint32_t kMirrorAgainAt = 11500, kQuietFrom = 17000;
constexpr std::uint32_t kPhotoAt = 28800, kExitAt = 29000;

SimWindowSystem::Message deviceEvent(WParam event) {
  return {0, kMsgDeviceChange, event, 0,
          DeviceChangeRecord{DeviceChangeRecord::kTypeDeviceInterface, kPanelName}};
}

}  // namespace

DemoStory::DemoStory(SimWindowSystem& windows, DemoDesktop& desktop, Clock& clock, std::string photo)
    : windows_(windows), desktop_(desktop), clock_(clock), photo_(std::move(photo)) {}

void DemoStory::at(std::uint32_t ms, SimWindowSystem::Event event) {
  // Offsets count from startMs_, which schedule sets.
  windows_.at(startMs_ + ms, std::move(event));
}

// line is kept as a pointer, so it must outlive the event; every caller here passes a literal. The
// elapsed seconds are taken when the event runs.
void DemoStory::say(std::uint32_t ms, const char* line) {
  at(ms, SimWindowSystem::Call{[this, line] {
    std::printf("%5.1f s  %s\n", double(clock_.monotonicMs() - startMs_) / 1000.0, line);
    std::fflush(stdout);
  }});
}

void DemoStory::stop(const std::string& reason) {
  stoppedBecause_ = reason;
  std::printf("%5.1f s  the session stops: %s\n", double(clock_.monotonicMs() - startMs_) / 1000.0,
              reason.c_str());
  std::fflush(stdout);
  // The user walks away: nothing else happens, so the open window's loop ends.
  windows_.clearPending();
}

void DemoStory::expectInTray(std::uint32_t ms) {
  at(ms, SimWindowSystem::Call{[this] {
    const auto& icons = windows_.trayIcons();
    const bool inTray = std::any_of(icons.begin(), icons.end(), [](const TrayIcon& t) {
      return t.id == static_cast<std::uint32_t>(IDR_MAINFRAME);
    });
    // A missing icon stops the story with nothing left pending.
    if (!inTray) stop("the program is not in the tray");
  }});
}

bool DemoStory::choose(int command) {
  // The command is handed to the next menu after the right-button-up click on the tray icon; with
  // no icon the story stops and false is returned.
  if (!windows_.clickTray(IDR_MAINFRAME, kMsgRButtonUp)) {
    stop("there is no tray icon to click");
    return false;
  }
  windows_.chooseInNextMenu(command);
  return true;
}

void DemoStory::chooseFromTray(std::uint32_t ms, int command) {
  at(ms, SimWindowSystem::Call{[this, command] { choose(command); }});
}

// The pointer circles over the desktop in use while the editor fills with text.
void DemoStory::activity(std::uint32_t fromMs, std::uint32_t toMs, bool onExtension) {
  // From 2000 to 5500 ms this queues 88 pointer moves and 12 keystrokes; each keystroke also
  // repaints the desktop with one more editor line.
  for (std::uint32_t t = fromMs; t < toMs; t += kPointerStepMs) {
    const double a = t / 700.0;
    // The pointer follows an ellipse 300 by 200 around (400, 300), shifted 1920 pixels right onto
    // the extension desktop.
    const int x = 400 + int(300 * std::cos(a)) + (onExtension ? kPrimaryWidth : 0);
    const int y = 300 + int(200 * std::sin(a * 1.3));
    at(t, SimWindowSystem::MouseInput{kMsgMouseMove, x, y});
  }
  for (std::uint32_t t = fromMs; t < toMs; t += kTypingStepMs) {
    at(t, SimWindowSystem::KeyInput{kMsgKeyDown, 'A', 0});
    at(t, SimWindowSystem::Call{[this] { desktop_.paint(++typed_); }});
  }
}

void DemoStory::hotPlug(std::uint32_t unplugMs, std::uint32_t plugMs) {
  say(unplugMs, "the panel is pulled out (a frame on its way fails: the worker warns)");
  // At each time the panel's state change is queued before its device message.
  at(unplugMs, SimWindowSystem::Call{[this] { panelsim::unplug(panel_); }});
  at(unplugMs, deviceEvent(kDeviceRemoveComplete));
  say(plugMs, "the panel is plugged back in (the program lets it settle for 2 s)");
  at(plugMs, SimWindowSystem::Call{[this] { panel_ = panelsim::plug(); }});
  at(plugMs, deviceEvent(kDeviceArrival));
}

void DemoStory::takePhoto() {
  const std::vector<std::uint8_t> shown = panelsim::shownImage(panel_);
  // No PNG is written when the panel returns no image.
  if (!shown.empty()) {
    panelview::writeGrayPng(photo_, shown, panelview::kWidth, panelview::kHeight);
  }
}

void DemoStory::schedule(int panel) {
  panel_ = panel;
  startMs_ = clock_.monotonicMs();
  desktop_.paint(typed_);
  windows_.setForegroundWindow(kDesktopWindow);

  expectInTray(kMirrorFrom);
  say(kMirrorFrom, "mirror 800x600 (the saved mode): typing, pointer moving");
  activity(kMirrorFrom, kExtensionAt, false);
  say(kHotKeyAt, "Alt+C: a clear-blur frame");
  at(kHotKeyAt, SimWindowSystem::KeyInput{kMsgSysKeyDown, kHotKeyC, kModAlt});
  // The key is released 80 ms after it is pressed.
  at(kHotKeyAt + 80, SimWindowSystem::KeyInput{kMsgSysKeyUp, kHotKeyC, kModAlt});
  say(kSwitchWindowAt, "another window comes to the front: a clear-blur frame");
  at(kSwitchWindowAt, SimWindowSystem::Foreground{kEditorWindow});

  say(kExtensionAt, "tray menu: extension 800x600");
  chooseFromTray(kExtensionAt, ID_MENU_EXTEND_800X600);
  // Activity resumes 200 ms after each menu choice, here on the extension desktop.
  activity(kExtensionAt + 200, kUnplugAt, true);
  hotPlug(kUnplugAt, kReplugAt);

  say(kMirrorAgainAt, "tray menu: mirror 800x600; the clear-blur timer ticks at about 16 s");
  chooseFromTray(kMirrorAgainAt, ID_MENU_MIRROR_800X600);
  activity(kMirrorAgainAt + 200, kQuietFrom, false);

  say(kQuietFrom, "quiet: after 100 passes without change the panel rests");
  say(kPhotoAt, "the panel's picture is saved");
  at(kPhotoAt, SimWindowSystem::Call{[this] { takePhoto(); }});
  say(kExitAt, "tray menu: exit");
  // finished_ is false when the exit choice found no tray icon.
  at(kExitAt, SimWindowSystem::Call{[this] { finished_ = choose(ID_MENU_EXIT); }});
}
