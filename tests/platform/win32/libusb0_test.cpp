// The host program's link over libusb-win32's interface, against the emulated
// panel built as libusb0.dll and found beside the program, as the real
// library would be.

#include <gtest/gtest.h>
#include <usb.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/session_state.h"
#include "device/buffers.h"
#include "device/device_link.h"
#include "platform/win32/win32_platform.h"

namespace {

std::string readAll(const std::string& path) {
  std::string text;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

// The panel's output in a fresh folder below the temporary directory.
class Libusb0Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    dir_ = std::string(temp) + "kelvaro-panel-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir_.c_str(), nullptr);
    DeleteFileA((dir_ + "\\transcript.jsonl").c_str());
    DeleteFileA((dir_ + "\\installer.jsonl").c_str());
    // Read by the library at usb_init, once per process.
    _putenv_s("PANELSIM_DIR", dir_.c_str());
    _putenv_s("PANELSIM_TIMING", "instant");
  }

  Win32Platform platform_;
  static std::string dir_;
};
std::string Libusb0Test::dir_;

TEST_F(Libusb0Test, OpensThePanelAndQueriesItsStatus) {
  ASSERT_EQ(OV_AllocBuffers(), kOk);
  ASSERT_NE(OV_OpenDevice(), nullptr);
  EXPECT_EQ(OV_CheckClientStatus(), kOk);
  OV_CloseDevice();
  OV_FreeBuffers();
  // The library's bus has the panel, with the Windows record layout.
  usb_bus* bus = usb_get_busses();
  ASSERT_NE(bus, nullptr);
  ASSERT_NE(bus->devices, nullptr);
  EXPECT_EQ(bus->devices->descriptor.idVendor, 0x0312);
  EXPECT_EQ(bus->devices->descriptor.idProduct, 0x000A);
  EXPECT_EQ(bus->devices->bus, bus);
  EXPECT_NE(readAll(dir_ + "\\transcript.jsonl").find("\"ok\":true"), std::string::npos);
}

TEST_F(Libusb0Test, InstallerEntryIsCalledWithTheCommandLine) {
  platform_.ports().setup->installUsbDriver(0, "-i --inf=\"C:\\Program Files\\Kelvaro\\USBKelvaro.inf\"");
  const std::string calls = readAll(dir_ + "\\installer.jsonl");
  EXPECT_NE(calls.find("\"entry\":\"usb_install_np_rundll\""), std::string::npos) << calls;
  EXPECT_NE(calls.find(R"(-i --inf=\"C:\\Program Files\\Kelvaro\\USBKelvaro.inf\")"), std::string::npos)
      << calls;
}

}  // namespace
