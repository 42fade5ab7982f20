#include "platform/x11/file_registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/contract/registry_contract.h"
#include "platform/x11/own_files.h"
#include "settings/autostart.h"

namespace {

namespace fs = std::filesystem;
constexpr RegistryRoot kMachine = RegistryRoot::LocalMachine;
constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void spit(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A config directory of the test's own.
class FileRegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string dir = (fs::temp_directory_path() / "kelvaro-registry-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    config_ = dir;
  }
  void TearDown() override {
    for (const auto& e : fs::recursive_directory_iterator(config_))
      if (!e.is_symlink()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(config_);
  }
  fs::path settingsFile() const { return config_ / "kelvaro" / "registry.ini"; }
  fs::path autostartFile() const { return config_ / "autostart" / "kelvaro.desktop"; }

  static RegistryResult query(FileRegistry& r, RegistryRoot root, const std::string& path,
                              const std::string& name, std::string& data) {
    RegistryKey key = 0;
    if (const RegistryResult e = r.openKey(root, path, RegistryAccess::Read, key)) return e;
    RegistryType type{};
    const RegistryResult result = r.queryValue(key, name, 4096, type, data);
    r.closeKey(key);
    return result;
  }
  static RegistryResult set(FileRegistry& r, RegistryRoot root, const std::string& path,
                            const std::string& name, const std::string& text) {
    RegistryKey key = 0;
    if (const RegistryResult e = r.openKey(root, path, RegistryAccess::Write, key)) return e;
    const RegistryResult result = r.setString(key, name, text);
    r.closeKey(key);
    return result;
  }
  static RegistryResult remove(FileRegistry& r, RegistryRoot root, const std::string& path,
                               const std::string& name) {
    RegistryKey key = 0;
    if (const RegistryResult e = r.openKey(root, path, RegistryAccess::Write, key)) return e;
    const RegistryResult result = r.deleteValue(key, name);
    r.closeKey(key);
    return result;
  }

  fs::path config_;
};

// The shared suite on a key of its own with the one empty subkey it expects.
class FileRegistryContract : public FileRegistryTest {
 protected:
  static constexpr const char* kKey = "Software\\Kelvaro Contract";
  void SetUp() override {
    FileRegistryTest::SetUp();
    registry_ = std::make_unique<FileRegistry>(config_.string());
    makeKey_(std::string(kKey) + "\\子键");
  }
  std::unique_ptr<FileRegistry> registry_;
  registrycontract::MakeKey makeKey_ = [this](const std::string& path) {
    ASSERT_EQ(registry_->createKey(kUser, path), kRegistrySuccess);
  };
};

TEST_F(FileRegistryContract, ValuesRoundTripAsUtf8WithTheirTypes) {
  registrycontract::expectValuesRoundTripAsUtf8WithTheirTypes(*registry_, kUser, kKey);
}

TEST_F(FileRegistryContract, AccessFollowsHowTheKeyWasOpened) {
  registrycontract::expectAccessFollowsHowTheKeyWasOpened(*registry_, kUser, kKey);
}

TEST_F(FileRegistryContract, SubkeysEnumerateInOrderAndOnlyEmptyKeysDelete) {
  makeKey_("Software\\Tree\\A");
  registrycontract::expectSubkeysEnumerateInOrderAndOnlyEmptyKeysDelete(*registry_, kUser, kKey, makeKey_);
  // A registry made anew from the file sees the tree as it was left.
  FileRegistry again(config_.string());
  RegistryKey key = 0;
  EXPECT_EQ(again.openKey(kUser, kKey, RegistryAccess::Read, key), kRegistryNotFound);
  ASSERT_EQ(again.openKey(kUser, "Software\\Tree", RegistryAccess::Read, key), kRegistrySuccess);
  std::string name;
  EXPECT_EQ(again.enumSubKey(key, 0, 16, name), kRegistrySuccess);
  EXPECT_EQ(name, "A");
}

TEST_F(FileRegistryTest, EveryValueComesBackFromTheFile) {
  // Quotes, backslashes, line breaks, control bytes and other scripts.
  const std::string text = "say \"hi\"\\ C:\\path\nline two\t\x01\x7F end \xE4\xB8\xAD\xE6\x96\x87 [x]=y";
  {
    FileRegistry r(config_.string());
    ASSERT_EQ(r.error(), "");
    ASSERT_EQ(r.createKey(kUser, "Software\\Kelvaro \"Settings\"\\Sub"), kRegistrySuccess);
    RegistryKey key = 0;
    ASSERT_EQ(r.openKey(kUser, "Software\\Kelvaro \"Settings\"", RegistryAccess::Write, key), 0);
    ASSERT_EQ(r.setString(key, "Text \"1\"", text), kRegistrySuccess);
    ASSERT_EQ(r.setDword(key, "Number", 4294967295u), kRegistrySuccess);
    ASSERT_EQ(r.setString(key, "Empty", ""), kRegistrySuccess);
    r.closeKey(key);
  }
  FileRegistry r(config_.string());
  ASSERT_EQ(r.error(), "");
  std::string data;
  ASSERT_EQ(query(r, kUser, "software\\kelvaro \"settings\"", "text \"1\"", data), kRegistrySuccess);
  EXPECT_EQ(data, text);
  ASSERT_EQ(query(r, kUser, "Software\\Kelvaro \"Settings\"", "Number", data), kRegistrySuccess);
  EXPECT_EQ(data, std::string(4, '\xFF'));
  ASSERT_EQ(query(r, kUser, "Software\\Kelvaro \"Settings\"", "Empty", data), kRegistrySuccess);
  EXPECT_EQ(data, "");
  RegistryKey sub = 0;
  EXPECT_EQ(r.openKey(kUser, "Software\\Kelvaro \"Settings\"\\Sub", RegistryAccess::Read, sub), 0);
  EXPECT_NE(slurp(settingsFile()).find("\"Number\"=dword:4294967295\n"), std::string::npos);
}

TEST_F(FileRegistryTest, TheRunValueIsTheAutostartEntry) {
  const std::string program = "/opt/My Apps/kel$var/100%/\"kelvaro\"\\bin";
  FileRegistry r(config_.string());
  ASSERT_EQ(set(r, kMachine, kRunKey, kRunValueName, '"' + program + '"'), kRegistrySuccess);
  const std::string entry = slurp(autostartFile());
  EXPECT_NE(entry.find("\nExec=\"/opt/My Apps/kel\\\\$var/100%%/\\\\\"kelvaro\\\\\"\\\\\\\\bin\"\n"),
            std::string::npos)
      << entry;
  EXPECT_NE(entry.find("[Desktop Entry]\nType=Application\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(settingsFile())) << "the value lives in the entry only";

  std::string data;
  ASSERT_EQ(query(r, kMachine, kRunKey, "kelvaro driver", data), kRegistrySuccess);
  EXPECT_EQ(data, '"' + program + '"');
  FileRegistry again(config_.string());
  ASSERT_EQ(query(again, kMachine, kRunKey, kRunValueName, data), kRegistrySuccess);
  EXPECT_EQ(data, '"' + program + '"');

  ASSERT_EQ(remove(again, kMachine, kRunKey, kRunValueName), kRegistrySuccess);
  EXPECT_FALSE(fs::exists(autostartFile()));
  EXPECT_EQ(query(again, kMachine, kRunKey, kRunValueName, data), kRegistryNotFound);
  EXPECT_EQ(remove(again, kMachine, kRunKey, kRunValueName), kRegistryNotFound);
}

TEST_F(FileRegistryTest, AnAutostartEntryNotOursIsLeftAlone) {
  const std::string theirs = "[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n";
  spit(autostartFile(), theirs);
  FileRegistry r(config_.string());
  std::string data;
  EXPECT_EQ(query(r, kMachine, kRunKey, kRunValueName, data), kRegistryNotFound);
  EXPECT_EQ(set(r, kMachine, kRunKey, kRunValueName, "\"/usr/bin/kelvaro\""), kRegistryAccessDenied);
  EXPECT_EQ(remove(r, kMachine, kRunKey, kRunValueName), kRegistryNotFound);
  EXPECT_EQ(slurp(autostartFile()), theirs);
}

struct ReadOnlyCase {
  const char* name;
  bool autostart;     // the Run value, else a value of the settings file
  bool wholeFolder;   // the folder read-only, else the file
};

class FileRegistryReadOnlyTest : public FileRegistryTest,
                                 public testing::WithParamInterface<ReadOnlyCase> {};

INSTANTIATE_TEST_SUITE_P(Places, FileRegistryReadOnlyTest,
                         testing::Values(ReadOnlyCase{"SettingsFile", false, false},
                                         ReadOnlyCase{"SettingsFolder", false, true},
                                         ReadOnlyCase{"AutostartEntry", true, false},
                                         ReadOnlyCase{"AutostartFolder", true, true}),
                         [](const auto& info) { return info.param.name; });

// Refused even for root, who could write there: the mark is the user's word.
TEST_P(FileRegistryReadOnlyTest, AReadOnlyPlaceRefusesWrites) {
  const ReadOnlyCase& k = GetParam();
  const std::string keyPath = k.autostart ? kRunKey : "Software\\Kelvaro";
  const std::string name = k.autostart ? kRunValueName : "Value";
  {
    FileRegistry r(config_.string());
    ASSERT_EQ(r.createKey(kMachine, keyPath), kRegistrySuccess);
    ASSERT_EQ(set(r, kMachine, keyPath, name, "\"/usr/bin/kelvaro\""), kRegistrySuccess);
  }
  const fs::path file = k.autostart ? autostartFile() : settingsFile();
  const std::string before = slurp(file);
  fs::permissions(k.wholeFolder ? file.parent_path() : file,
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  FileRegistry r(config_.string());
  EXPECT_EQ(set(r, kMachine, keyPath, name, "\"/other\""), kRegistryAccessDenied);
  EXPECT_EQ(remove(r, kMachine, keyPath, name), kRegistryAccessDenied);
  EXPECT_EQ(slurp(file), before);
  std::string data;
  EXPECT_EQ(query(r, kMachine, keyPath, name, data), kRegistrySuccess) << "reading goes on";
}

struct DamagedCase {
  const char* name;
  const char* text;
  const char* error;
};

class FileRegistryDamagedTest : public FileRegistryTest,
                                public testing::WithParamInterface<DamagedCase> {};

INSTANTIATE_TEST_SUITE_P(
    Files, FileRegistryDamagedTest,
    testing::Values(
        DamagedCase{"ValueBeforeKey", "\"a\"=dword:1\n", "line 1: a value comes before any key"},
        DamagedCase{"OpenQuote", "# c\n[\"K\n", "line 2: a quote is not closed"},
        DamagedCase{"UnknownType", "[\"K\"]\n\"a\"=float:1\n",
                    "line 2: the value's type is not string, expand, dword or binary"},
        DamagedCase{"DwordTooLarge", "[\"K\"]\n\"a\"=dword:4294967296\n",
                    "line 2: a dword needs a number from 0 to 4294967295"},
        DamagedCase{"OddHex", "[\"K\"]\n\"a\"=binary:abc\n", "line 2: binary data needs pairs of hex digits"},
        DamagedCase{"BadEscape", "[\"K\\q\"]\n", "line 1: unknown escape \\q"},
        DamagedCase{"Trailing", "[\"K\"]\n\"a\"=string:\"x\" y\n", "line 2: the line goes on after its value"}),
    [](const auto& info) { return info.param.name; });

TEST_P(FileRegistryDamagedTest, IsReportedAndKept) {
  spit(settingsFile(), GetParam().text);
  FileRegistry r(config_.string());
  EXPECT_EQ(r.error(), "the settings file " + settingsFile().string() + " is damaged (" +
                           GetParam().error + "); it is left as it is");
  EXPECT_EQ(r.createKey(kUser, "Software\\New"), kRegistryAccessDenied);
  EXPECT_EQ(slurp(settingsFile()), GetParam().text);
}

TEST_F(FileRegistryTest, ASymlinkIsNeitherReadThroughNorReplaced) {
  const fs::path elsewhere = config_ / "elsewhere.ini";
  spit(elsewhere, "[\"HKEY_CURRENT_USER\"]\n");
  fs::create_directories(settingsFile().parent_path());
  fs::create_symlink(elsewhere, settingsFile());
  FileRegistry r(config_.string());
  EXPECT_NE(r.error().find("cannot read the settings file"), std::string::npos) << r.error();
  EXPECT_EQ(r.createKey(kUser, "Software\\New"), kRegistryAccessDenied);
  EXPECT_TRUE(fs::is_symlink(settingsFile()));
  EXPECT_EQ(slurp(elsewhere), "[\"HKEY_CURRENT_USER\"]\n");
}

TEST(FileRegistryNowhereTest, NoConfigDirectoryIsOneClearError) {
  FileRegistry r("");
  EXPECT_EQ(r.error(), "there is no config directory for the settings: neither XDG_CONFIG_HOME nor HOME is set");
  EXPECT_EQ(r.createKey(RegistryRoot::CurrentUser, "Software\\New"), kRegistryAccessDenied);
  RegistryKey run = 0;
  ASSERT_EQ(r.openKey(kMachine, kRunKey, RegistryAccess::AllAccess, run), kRegistrySuccess);
  EXPECT_EQ(r.setString(run, kRunValueName, "\"/usr/bin/kelvaro\""), kRegistryAccessDenied);
  RegistryType type{};
  std::string data;
  EXPECT_EQ(r.queryValue(run, kRunValueName, 256, type, data), kRegistryNotFound);
}

struct ConfigCase {
  const char* name;
  const char* xdg;   // null: unset
  const char* home;  // null: unset
  const char* want;
};

class UserConfigDirectoryTest : public testing::TestWithParam<ConfigCase> {
 protected:
  void TearDown() override {
    restore("XDG_CONFIG_HOME", xdg_);
    restore("HOME", home_);
  }
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  static std::optional<std::string> saved(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  std::optional<std::string> xdg_ = saved("XDG_CONFIG_HOME");
  std::optional<std::string> home_ = saved("HOME");
};

INSTANTIATE_TEST_SUITE_P(
    Environments, UserConfigDirectoryTest,
    testing::Values(ConfigCase{"Xdg", "/x/config", "/home/u", "/x/config"},
                    ConfigCase{"RelativeXdgIsIgnored", "rel/config", "/home/u", "/home/u/.config"},
                    ConfigCase{"Home", nullptr, "/home/u", "/home/u/.config"},
                    ConfigCase{"Neither", nullptr, nullptr, ""}),
    [](const auto& info) { return info.param.name; });

TEST_P(UserConfigDirectoryTest, FollowsTheBaseDirectoryRules) {
  const ConfigCase& k = GetParam();
  restore("XDG_CONFIG_HOME", k.xdg ? std::optional<std::string>(k.xdg) : std::nullopt);
  restore("HOME", k.home ? std::optional<std::string>(k.home) : std::nullopt);
  EXPECT_EQ(userConfigDirectory(), k.want);
}

}  // namespace
