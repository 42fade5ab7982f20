#pragma once

// A machine without the virtual display: no adapter, empty display-class and
// video keys, our "Veldspan.inf" and the driver files it names beside the
// executable, Windows 7 with an administrator.

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "common/session_state.h"
#include "install/driver_installer.h"
#include "support/sim_session.h"

class InstallerTest : public ::testing::Test {
 protected:
  static constexpr RegistryRoot kMachine = RegistryRoot::LocalMachine;

  InstallerTest() {
    useWindows(6, 1);
    s.sim.displays.removeDevice(SimDisplays::kMirrorName);
    s.sim.registry.createKey(kMachine, kDisplayClassKey);
    s.sim.registry.createKey(kMachine, kVideoKey);
    s.writeFile(kVirtualDisplayInf, asset(kVirtualDisplayInf));
    for (const char* file : kDriverFiles) s.writeFile(file, "MZ");
  }

  static constexpr const char* kDriverFiles[] = {"VeldspanMP.sys", "Veldspan.dll"};

  static std::string asset(const std::string& name) {
    std::ifstream in(std::string(KELVARO_ASSETS_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The version flags as the log's detection sets them.
  static void useWindows(int major, int minor) {
    SessionState& ss = session();
    ss.isWin2000 = major == 5 && minor == 0;
    ss.isWinXP = major == 5 && minor != 0;
    ss.isWinVista = major == 6 && minor == 0;
    ss.isWin7 = major == 6 && minor == 1;
    ss.isKnownWindows = ss.isWin2000 || ss.isWinXP || ss.isWinVista || ss.isWin7;
  }

  bool setupCalled(const std::string& call) {
    const auto& calls = s.sim.setup.calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
  std::string usbInstallerCall() const {
    return "installUsbDriver -i --inf=\"" + s.path(kUsbDriverInf) + "\"";
  }

  SimSession s;
};
