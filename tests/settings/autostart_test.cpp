// Autostart under the machine-wide Run key: the value written in its safe,
// quoted form, detection by presence only, and registry failures logged.

#include "settings/autostart.h"

#include <gtest/gtest.h>

#include "support/sim_session.h"

namespace {

constexpr RegistryRoot kMachine = RegistryRoot::LocalMachine;
constexpr const char* kRun = SimRegistry::kRunKey;
constexpr const char* kValue = "Kelvaro Driver";

// value() reads the Run value afresh from the sim registry each time, or returns empty when it is
// absent.
class Autostart : public ::testing::Test {
 protected:
  std::optional<SimRegistry::Value> value() { return s.sim.registry.value(kMachine, kRun, kValue); }
  SimSession s;
  SimRegistry& registry = s.sim.registry;
};

TEST_F(Autostart, EnableWritesTheQuotedPathAndDisableDeletesIt) {
  // The module path contains spaces, which is why the stored data must be quoted.
  s.sim.files.setModulePath("C:\\Program Files\\Kelvaro\\Kelvaro Driver.exe");
  settingBootableMode(1);
  ASSERT_TRUE(value());
  EXPECT_EQ(value()->type, RegistryType::String);
  // Quoted, so that "C:\Program" can never be started in its place.
  EXPECT_EQ(value()->data, "\"C:\\Program Files\\Kelvaro\\Kelvaro Driver.exe\"");
  EXPECT_EQ(detectBootableMode(), 1);
  EXPECT_TRUE(
      s.logged(" Info: OVAdvancedSettingDlg::settingBootableMode:file path name "
               ":C:\\Program Files\\Kelvaro\\Kelvaro Driver.exe, stringlength(86).\n"));
  EXPECT_TRUE(s.logged(
      " Info: OVAdvancedSettingDlg::settingBootableMode:enable auto self load at system reboot "
      "success!\n"));
  EXPECT_TRUE(
      s.logged(" Info: OVAdvancedSettingDlg::detectBootableMode:success detected key Kelvaro\n"));

  // Disabling deletes the value. Detection then fails, and the failure is logged with the
  // registry's return code.
  settingBootableMode(0);
  EXPECT_FALSE(value());
  EXPECT_EQ(detectBootableMode(), 0);
  EXPECT_TRUE(s.logged("settingBootableMode:disable auto self load at system reboot success!\n"));
  EXPECT_TRUE(s.logged(
      " Error: OVAdvancedSettingDlg::detectBootableMode:failed detected key Kelvaro ret(2).\n"));
  // Every key opened by enable, disable and detect has been closed again.
  EXPECT_EQ(registry.openKeys(), 0u);
}

TEST_F(Autostart, DetectionOnlyTestsPresence) {
  // An unquoted path from elsewhere still counts as enabled: detection looks only at whether the
  // value exists.
  registry.setValue(kMachine, kRun, kValue, {RegistryType::String, "D:\\old\\kelvaro.exe"});
  EXPECT_EQ(detectBootableMode(), 1);
}

TEST_F(Autostart, DeletingAnAbsentValueIsLoggedAsFailure) {
  settingBootableMode(0);
  EXPECT_TRUE(s.logged("settingBootableMode:disable auto self load at system reboot failure!\n"));
}

TEST_F(Autostart, WriteFailureIsLoggedAndNothingIsStored) {
  // Opening the key succeeds but each write fails with access denied. Nothing is stored, the
  // failure is logged, and no key is left open.
  registry.failWrites(kMachine, kRun, kRegistryAccessDenied);
  settingBootableMode(1);
  EXPECT_FALSE(value());
  EXPECT_TRUE(s.logged("settingBootableMode:enable auto self load at system reboot failure!\n"));
  EXPECT_EQ(registry.openKeys(), 0u);
}

TEST_F(Autostart, KeyThatCannotBeOpenedForWritingStopsQuietly) {
  // The key cannot be opened for writing, so enabling stops before any of its logging. Detection
  // here cannot open the key either, returns 0 and logs an error.
  registry.denyWriteAccess(kMachine, kRun);
  settingBootableMode(1);
  EXPECT_FALSE(value());
  EXPECT_FALSE(s.logged("settingBootableMode"));
  EXPECT_EQ(detectBootableMode(), 0);
  EXPECT_TRUE(s.logged(" Error: OVAdvancedSettingDlg::detectBootableMode:Cannot open reg key.\n"));
}

}  // namespace
