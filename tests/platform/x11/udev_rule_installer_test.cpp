/*
 * Checks the udev rule installer under a temporary directory used as the filesystem root, with the
 * reload injected as a lambda that counts its runs and returns a chosen answer. A first install
 * writes the rule with mode 0644 and reloads once; a second finds it in place and does not reload.
 * It refuses without root, over a file it did not write, or without a rules directory, and never
 * reloads then. A last test runs the real reload helper against scripts in its candidate list and
 * on PATH, checking which one runs and what environment it gets.
 */
#include "platform/x11/udev_rule_installer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // Reads the whole file as bytes; a missing file gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A root directory with /etc/udev/rules.d, and a reload that counts its runs.
class UdevRuleInstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces XXXXXX in place and creates the directory, so it needs the string's
    // writable buffer.
    std::string pattern = (fs::temp_directory_path() / "kelvaro-udev-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "etc/udev/rules.d");
  }
  void TearDown() override { fs::remove_all(root_); }

  UdevRuleOutcome install(bool asRoot = true) {
    return InstallUdevRule(root_.string(), asRoot, [this] {
      ++reloads_;
      return reloadAnswer_;
    });
  }
  // Joined by string concatenation, not path /, so an absolute rule path lands under root_ instead
  // of replacing it.
  fs::path rule() const { return root_.string() + kUdevRulePath; }

  fs::path root_;
  int reloads_ = 0;
  UdevReload reloadAnswer_ = UdevReload::Reloaded;
};

TEST_F(UdevRuleInstallerTest, WritesTheRuleForThePanelAndReloadsUdev) {
  const UdevRuleOutcome out = install();
  EXPECT_TRUE(out.ok) << out.message;
  EXPECT_EQ(out.message, "kelvaro: wrote " + rule().string() +
                             " and reloaded the udev rules; plug the panel in again to use it");
  const std::string text = slurp(rule());
  EXPECT_NE(text.find("\nSUBSYSTEM==\"usb\", ATTR{idVendor}==\"0312\", "
                      "ATTR{idProduct}==\"000a\", TAG+=\"uaccess\"\n"),
            std::string::npos)
      << text;
  // Mode 0644: the owner writes, everyone reads.
  EXPECT_EQ(fs::status(rule()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
  EXPECT_EQ(reloads_, 1);

  const UdevRuleOutcome again = install();
  EXPECT_TRUE(again.ok);
  EXPECT_EQ(again.message, "kelvaro: " + rule().string() + " is already in place");
  // Finding the rule in place must not trigger another reload.
  EXPECT_EQ(reloads_, 1);
}

TEST_F(UdevRuleInstallerTest, RefusesWhatItMustNotDo) {
  EXPECT_FALSE(install(false).ok);
  EXPECT_FALSE(fs::exists(rule())) << "nothing written without root";

  std::ofstream(rule()) << "# the administrator's own\n";
  const UdevRuleOutcome other = install();
  EXPECT_FALSE(other.ok);
  EXPECT_EQ(other.message, "kelvaro: " + rule().string() +
                               " exists and is not the rule kelvaro writes; it is left as it is"
                               " (remove it by hand to let kelvaro write its own)");
  EXPECT_EQ(slurp(rule()), "# the administrator's own\n");

  fs::remove_all(root_ / "etc/udev");
  // With the rules directory gone the install fails, and none of the three refusals reloads.
  EXPECT_FALSE(install().ok);
  EXPECT_EQ(reloads_, 0);
}

TEST_F(UdevRuleInstallerTest, AReloadThatFailsIsReportedAsAFailure) {
  // A machine without udevadm still counts as installed; a reload that runs and fails does not,
  // though the rewritten rule stays.
  reloadAnswer_ = UdevReload::NoUdevadm;
  EXPECT_TRUE(install().ok);
  fs::remove(rule());
  reloadAnswer_ = UdevReload::Failed;
  const UdevRuleOutcome out = install();
  EXPECT_FALSE(out.ok);
  EXPECT_TRUE(fs::exists(rule())) << "the rule itself stays";
}

// The reload runs udevadm from a fixed place, never from the caller's PATH
// (the program runs as root): here stand-ins of ours in both.
TEST_F(UdevRuleInstallerTest, ReloadRunsUdevadmFromItsPlaceAloneAndTellsAbsenceAndFailureApart) {
  // Saved so PATH can be restored once the test has changed it.
  const std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
  const fs::path ran = root_ / "ran";
  auto standIn = [&](const fs::path& at, const std::string& body) {
    fs::create_directories(at.parent_path());
    std::ofstream(at) << "#!/bin/sh\n" << body;
    fs::permissions(at, fs::perms::owner_all);
  };
  // A udevadm on PATH that records "path" if it is ever run.
  standIn(root_ / "path/udevadm", "echo path >>" + ran.string() + "\n");
  setenv("PATH", ((root_ / "path").string() + ":" + savedPath).c_str(), 1);
  // A marker variable: if it shows up in udevadm's environment dump, the caller's environment was
  // passed through.
  setenv("KELVARO_CALLER", "set", 1);
  const std::string missing = (root_ / "sbin/udevadm").string();
  const std::string placed = (root_ / "bin/udevadm").string();
  const char* const candidates[] = {missing.c_str(), placed.c_str()};

  // Neither candidate exists yet, so the helper reports that udevadm is absent.
  EXPECT_EQ(reloadUdevRulesWith(candidates), UdevReload::NoUdevadm);
  for (const auto& [exitCode, expected] :
       {std::pair{0, UdevReload::Reloaded}, std::pair{1, UdevReload::Failed}}) {
    // The script exits 9 unless given exactly the reload arguments, logs its environment, and
    // exits with the case's code, which the helper must map to Reloaded or Failed.
    standIn(placed, "[ \"$*\" = \"control --reload-rules\" ] || exit 9\nenv >>" + ran.string() +
                        "\nexit " + std::to_string(exitCode) + "\n");
    EXPECT_EQ(reloadUdevRulesWith(candidates), expected) << exitCode;
  }
  setenv("PATH", savedPath.c_str(), 1);
  unsetenv("KELVARO_CALLER");
  const std::string runs = slurp(ran);
  EXPECT_EQ(runs.find("path"), std::string::npos) << "the caller's udevadm never runs";
  EXPECT_EQ(runs.find("KELVARO_CALLER"), std::string::npos) << "nor does its environment reach udevadm";
  // udevadm must run with this fixed PATH, not the one set above.
  EXPECT_NE(runs.find("PATH=/usr/sbin:/usr/bin:/sbin:/bin"), std::string::npos) << runs;
}

}  // namespace
