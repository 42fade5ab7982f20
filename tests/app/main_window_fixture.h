#pragma once

// The main window over the sim platform and the emulated panel: the
// installation marker and both pictures beside the executable, an optional
// parameter file, a panel to plug in, and helpers to deliver events and read
// what happened.

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/veldspan_dlg.h"
#include "common/session_state.h"
#include "panelsim.h"
#include "panelview/png_gray.h"
#include "support/session_fixture.h"

// The panel's device-interface name.
inline constexpr const char* kPanelName =
    "\\\\?\\USB#VID_0312&PID_000A#6&2f1c&0&1#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";

class MainWindowTest : public SessionTest {
 protected:

  MainWindowTest() {
    std::ofstream(path("installFlag")) << "";
    writePicture("Start.png", 255);
    writePicture("Close.png", 0);
  }

  void writePicture(const std::string& name, std::uint8_t gray) {
    std::vector<std::uint8_t> pixels(800 * 600, gray);
    ASSERT_TRUE(panelview::writeGrayPng(path(name), pixels, 800, 600));
  }

  // The fifteen fields, remember flag first; padded with zero bytes to 512.
  void saveParameters(const std::string& record) {
    std::string bytes = record;
    bytes.resize(512, '\0');
    std::ofstream(path("saveParamFile"), std::ios::binary) << bytes;
  }

  // Runs the start-up; the window stays open for the events that follow.
  void startUp() { ASSERT_EQ(dlg.DoModal(), SimWindowSystem::kEventsExhausted); }

  void deliver(SimWindowSystem::Event event) {
    sim.windows.post(std::move(event));
    sim.windows.runUntilIdle();
  }

  void message(MessageId id, WParam wParam, LParam lParam = 0) {
    deliver(SimWindowSystem::Message{dlg.window(), id, wParam, lParam, std::nullopt});
  }

  void deviceEvent(WParam event, const std::string& name = kPanelName) {
    deliver(SimWindowSystem::Message{
        dlg.window(), kMsgDeviceChange, event, 0,
        DeviceChangeRecord{DeviceChangeRecord::kTypeDeviceInterface, name}});
  }

  // The command codes the panel received, in order.
  static std::vector<int> codes(int device = 0) {
    std::vector<int> out;
    for (const auto& c : panelsim::transcript(device)) out.push_back(c.code);
    return out;
  }

  std::string log() { return readFile(path("Veldspan.log")); }
  bool logged(const std::string& text) { return log().find(text) != std::string::npos; }

  bool slept(std::uint32_t ms) {
    const auto s = sim.clock.sleeps();
    return std::find(s.begin(), s.end(), ms) != s.end();
  }

  SimDisplays::Settings mirror() { return sim.displays.mirror().current; }
  ScreenSize primary() { return sim.displays.primarySize(); }

  CVeldspanDlg dlg;
};

// Saved records: remember, cap_mode, disp_mode, clearType, interval, six
// thresholds, A5 preset, fit, chosen width and height.
inline constexpr const char* kSavedMirror800 = "1,1,1,0,15,221,182,143,114,0,170,2,0,0,0";
inline constexpr const char* kSavedExtension800 = "1,2,1,0,15,221,182,143,114,0,170,2,0,0,0";
inline constexpr const char* kSavedExtension1600 = "1,2,3,0,15,221,182,143,114,0,170,2,0,0,0";
