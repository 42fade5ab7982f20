/*
 * Checks FileRegistry, a registry of keys and typed values kept in files under a given config
 * directory: a settings file, and a desktop autostart entry that stands for the Run value. Each
 * test gets a fresh temporary directory and builds registries on it with the simulated session's
 * UI, whose message boxes and log lines are checked. Many tests build a second registry on the
 * same directory to see what was really written. The cases cover values that round-trip, read-only
 * places, files with damaged lines, symbolic links, and where the config directory comes from in
 * the environment.
 */
#include "platform/x11/file_registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/contract/registry_contract.h"
#include "platform/x11/own_files.h"
#include "settings/autostart.h"
#include "support/sim_session.h"

namespace {

namespace fs = std::filesystem;
constexpr RegistryRoot kMachine = RegistryRoot::LocalMachine;
constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;

// Binary, so carriage returns and other bytes are compared exactly as stored.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void spit(const fs::path& p, const std::string& text) {
  // Parent folders are made first, so that a test can place a file before any registry has made
  // its folder.
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A config directory of the test's own.
class FileRegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string dir = (fs::temp_directory_path() / "kelvaro-registry-XXXXXX").string();
    // mkdtemp replaces the X's in place in dir's buffer, giving each test its own new folder.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    config_ = dir;
  }
  void TearDown() override {
    // Write permission comes back first because some tests take it away from a file or folder,
    // which would stop remove_all; links are skipped because setting permissions follows a link to
    // its target.
    for (const auto& e : fs::recursive_directory_iterator(config_))
      if (!e.is_symlink()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(config_);
  }
  fs::path settingsFile() const { return config_ / "kelvaro" / "registry.ini"; }
  fs::path autostartFile() const { return config_ / "autostart" / "kelvaro.desktop"; }
  SimUserInterface& ui() { return s.sim.ui; }

  // A nonzero result is an error: a failed open is returned as it is and leaves data untouched.
  // Otherwise up to 4096 bytes are read, and the key is closed whatever the query returned.
  static RegistryResult query(FileRegistry& r, RegistryRoot root, const std::string& path,
                              const std::string& name, std::string& data) {
    RegistryKey key = 0;
    if (const RegistryResult e = r.openKey(root, path, RegistryAccess::Read, key)) return e;
    RegistryType type{};
    const RegistryResult result = r.queryValue(key, name, 4096, type, data);
    r.closeKey(key);
    return result;
  }
  // The same pattern as query, with write access and setString.
  static RegistryResult set(FileRegistry& r, RegistryRoot root, const std::string& path,
                            const std::string& name, const std::string& text) {
    RegistryKey key = 0;
    if (const RegistryResult e = r.openKey(root, path, RegistryAccess::Write, key)) return e;
    const RegistryResult result = r.setString(key, name, text);
    r.closeKey(key);
    return result;
  }
  // The same pattern again, with deleteValue.
  static RegistryResult remove(FileRegistry& r, RegistryRoot root, const std::string& path,
                               const std::string& name) {
    RegistryKey key = 0;
    if (const RegistryResult e = r.openKey(root, path, RegistryAccess::Write, key)) return e;
    const RegistryResult result = r.deleteValue(key, name);
    r.closeKey(key);
    return result;
  }

  fs::path config_;
  SimSession s;  // the log, and the boxes the user is shown
};

// The shared suite on a key of its own with the one empty subkey it expects.
class FileRegistryContract : public FileRegistryTest {
 protected:
  static constexpr const char* kKey = "Software\\Kelvaro Contract";
  void SetUp() override {
    FileRegistryTest::SetUp();
    // registry_ must exist before makeKey_ runs, since the lambda uses it.
    registry_ = std::make_unique<FileRegistry>(config_.string(), &ui());
    makeKey_(std::string(kKey) + "\\子键");
  }
  std::unique_ptr<FileRegistry> registry_;
  // Handed to the shared suite so that it can make further keys through the same registry; a
  // failed ASSERT ends only the lambda but still fails the test.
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
  FileRegistry again(config_.string(), &ui());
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
    FileRegistry r(config_.string(), &ui());
    ASSERT_EQ(r.error(), "");
    ASSERT_EQ(r.createKey(kUser, "Software\\Kelvaro \"Settings\"\\Sub"), kRegistrySuccess);
    RegistryKey key = 0;
    // 0 is kRegistrySuccess here.
    ASSERT_EQ(r.openKey(kUser, "Software\\Kelvaro \"Settings\"", RegistryAccess::Write, key), 0);
    ASSERT_EQ(r.setString(key, "Text \"1\"", text), kRegistrySuccess);
    ASSERT_EQ(r.setDword(key, "Number", 4294967295u), kRegistrySuccess);
    ASSERT_EQ(r.setString(key, "Empty", ""), kRegistrySuccess);
    r.closeKey(key);
  }
  FileRegistry r(config_.string(), &ui());
  ASSERT_EQ(r.error(), "");
  std::string data;
  // Key and value names written in other letter cases are still found.
  ASSERT_EQ(query(r, kUser, "software\\kelvaro \"settings\"", "text \"1\"", data), kRegistrySuccess);
  EXPECT_EQ(data, text);
  ASSERT_EQ(query(r, kUser, "Software\\Kelvaro \"Settings\"", "Number", data), kRegistrySuccess);
  // A dword reads back as four raw bytes: 4294967295 gives four 0xFF bytes.
  EXPECT_EQ(data, std::string(4, '\xFF'));
  ASSERT_EQ(query(r, kUser, "Software\\Kelvaro \"Settings\"", "Empty", data), kRegistrySuccess);
  EXPECT_EQ(data, "");
  RegistryKey sub = 0;
  EXPECT_EQ(r.openKey(kUser, "Software\\Kelvaro \"Settings\"\\Sub", RegistryAccess::Read, sub), 0);
  // In the file the dword is written as a decimal number.
  EXPECT_NE(slurp(settingsFile()).find("\"Number\"=dword:4294967295\n"), std::string::npos);
}

TEST_F(FileRegistryTest, TheRunValueIsTheAutostartEntry) {
  // The path holds a space, a dollar, a percent sign, quotes and a backslash, each of which the
  // Exec line must escape.
  const std::string program = "/opt/My Apps/kel$var/100%/\"kelvaro\"\\bin";
  FileRegistry r(config_.string(), &ui());
  ASSERT_EQ(set(r, kMachine, kRunKey, kRunValueName, '"' + program + '"'), kRegistrySuccess);
  const std::string entry = slurp(autostartFile());
  // Traced: "$" becomes \$ and then \\$ once backslashes are doubled; a quote becomes \" and then
  // \\"; one backslash becomes four; "%" becomes "%%".
  EXPECT_NE(entry.find("\nExec=\"/opt/My Apps/kel\\\\$var/100%%/\\\\\"kelvaro\\\\\"\\\\\\\\bin\"\n"),
            std::string::npos)
      << entry;
  EXPECT_NE(entry.find("[Desktop Entry]\nType=Application\n"), std::string::npos);
  // The Run value never goes into the settings file.
  EXPECT_FALSE(fs::exists(settingsFile())) << "the value lives in the entry only";

  std::string data;
  ASSERT_EQ(query(r, kMachine, kRunKey, "kelvaro driver", data), kRegistrySuccess);
  EXPECT_EQ(data, '"' + program + '"');
  FileRegistry again(config_.string(), &ui());
  ASSERT_EQ(query(again, kMachine, kRunKey, kRunValueName, data), kRegistrySuccess);
  EXPECT_EQ(data, '"' + program + '"');

  // Removing the value deletes the entry file, after which the value is not found and a second
  // removal reports that too.
  ASSERT_EQ(remove(again, kMachine, kRunKey, kRunValueName), kRegistrySuccess);
  EXPECT_FALSE(fs::exists(autostartFile()));
  EXPECT_EQ(query(again, kMachine, kRunKey, kRunValueName, data), kRegistryNotFound);
  EXPECT_EQ(remove(again, kMachine, kRunKey, kRunValueName), kRegistryNotFound);
}

TEST_F(FileRegistryTest, AnAutostartEntryNotOursIsLeftAlone) {
  // The entry has no marker line of this program's (compare the entry in the later test), so it is
  // read as no value, a write is refused, and a removal finds nothing.
  const std::string theirs = "[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n";
  spit(autostartFile(), theirs);
  FileRegistry r(config_.string(), &ui());
  std::string data;
  EXPECT_EQ(query(r, kMachine, kRunKey, kRunValueName, data), kRegistryNotFound);
  EXPECT_EQ(set(r, kMachine, kRunKey, kRunValueName, "\"/usr/bin/kelvaro\""), kRegistryAccessDenied);
  EXPECT_EQ(remove(r, kMachine, kRunKey, kRunValueName), kRegistryNotFound);
  // The other program's file is left byte for byte, and the refusal is shown in one box.
  EXPECT_EQ(slurp(autostartFile()), theirs);
  ASSERT_EQ(ui().boxes().size(), 1u);
  EXPECT_EQ(ui().boxes()[0].text,
            "设置没有保存.\n\nthe autostart entry " + autostartFile().string() + " is another program's");
}

// One place made read-only for the parameterised test below.
struct ReadOnlyCase {
  const char* name;
  bool autostart;     // the Run value, else a value of the settings file
  bool wholeFolder;   // the folder read-only, else the file
};

class FileRegistryReadOnlyTest : public FileRegistryTest,
                                 public testing::WithParamInterface<ReadOnlyCase> {};

// The test names come from each case's name field.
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
    FileRegistry r(config_.string(), &ui());
    ASSERT_EQ(r.createKey(kMachine, keyPath), kRegistrySuccess);
    ASSERT_EQ(set(r, kMachine, keyPath, name, "\"/usr/bin/kelvaro\""), kRegistrySuccess);
  }
  const fs::path file = k.autostart ? autostartFile() : settingsFile();
  const std::string before = slurp(file);
  // Write bits are taken from owner, group and others, on the file itself or on its folder.
  fs::permissions(k.wholeFolder ? file.parent_path() : file,
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  FileRegistry r(config_.string(), &ui());
  EXPECT_EQ(set(r, kMachine, keyPath, name, "\"/other\""), kRegistryAccessDenied);
  EXPECT_EQ(remove(r, kMachine, keyPath, name), kRegistryAccessDenied);
  EXPECT_EQ(slurp(file), before);
  // The box names the file, whichever of it or its folder was marked.
  const std::string why = (k.autostart ? "the autostart entry " : "the settings file ") + file.string() +
                          " is marked read-only";
  // Both the refused set and the refused remove are reported in this single box.
  ASSERT_EQ(ui().boxes().size(), 1u) << "told once of both writes";
  EXPECT_EQ(ui().boxes()[0].text, "设置没有保存.\n\n" + why);
  EXPECT_EQ(ui().boxes()[0].caption, "警告");
  std::string data;
  EXPECT_EQ(query(r, kMachine, keyPath, name, data), kRegistrySuccess) << "reading goes on";
}

// One damaged case for the test below; its error text is the one the registry reports for it.
struct DamagedCase {
  const char* name;
  const char* text;  // followed in the file by a key and value that are read
  const char* error;
};

class FileRegistryDamagedTest : public FileRegistryTest,
                                public testing::WithParamInterface<DamagedCase> {};

INSTANTIATE_TEST_SUITE_P(
    Files, FileRegistryDamagedTest,
    testing::Values(
        DamagedCase{"ValueBeforeKey", "\"a\"=dword:1\n", "line 1: a value comes before any key"},
        DamagedCase{"OpenQuote", "# c\n[\"K\n\"a\"=dword:1\n", "line 2: a quote is not closed"},
        DamagedCase{"UnknownType", "[\"K\"]\n\"a\"=float:1\n",
                    "line 2: the value's type is not string, expand, dword or binary"},
        DamagedCase{"DwordTooLarge", "[\"K\"]\n\"a\"=dword:4294967296\n",
                    "line 2: a dword needs a number from 0 to 4294967295"},
        DamagedCase{"OddHex", "[\"K\"]\n\"a\"=binary:abc\n", "line 2: binary data needs pairs of hex digits"},
        DamagedCase{"BadEscape", "[\"K\\q\"]\n", "line 1: unknown escape \\q"},
        DamagedCase{"Trailing", "[\"K\"]\n\"a\"=string:\"x\" y\n", "line 2: the line goes on after its value"}),
    [](const auto& info) { return info.param.name; });

// A hand edit gone wrong costs its own lines only: the rest is read, writes
// go on, and the file as it was is kept the first time it is replaced.
TEST_P(FileRegistryDamagedTest, ItsOtherLinesAreReadAndTheFileIsKeptAtTheFirstWrite) {
  // A good key follows each damaged text; inside quotes the file doubles the backslash, and the
  // key carries its root's name.
  const std::string text = std::string(GetParam().text) + "[\"HKEY_CURRENT_USER\\\\Good\"]\n\"v\"=dword:7\n";
  spit(settingsFile(), text);
  const std::string damage = "the settings file " + settingsFile().string() +
                             " has lines that are not settings (" + GetParam().error + ")";
  {
    FileRegistry r(config_.string(), &ui());
    EXPECT_EQ(r.error(), "");
    std::string data;
    ASSERT_EQ(query(r, kUser, "Good", "v", data), kRegistrySuccess);
    // Dword 7 reads back as four little-endian bytes: 07 00 00 00.
    EXPECT_EQ(data, std::string("\x07\0\0\0", 4));
    // Loading only logs the damaged lines; the user is shown nothing until a write would replace
    // the file.
    EXPECT_TRUE(ui().boxes().empty()) << "nothing is lost before a write";
    EXPECT_TRUE(s.logged(" Warnning: FileRegistry:" + damage + ": they are left out.\n"));

    // The first write keeps the original text in a .damaged copy and shows one box naming it.
    ASSERT_EQ(r.createKey(kUser, "Software\\New"), kRegistrySuccess);
    EXPECT_EQ(slurp(settingsFile().string() + ".damaged"), text);
    ASSERT_EQ(ui().boxes().size(), 1u);
    EXPECT_EQ(ui().boxes()[0].caption, "警告");
    EXPECT_EQ(ui().boxes()[0].text, "设置文件中有不能读取的内容, 已略去. 原来的文件保存在:\n" +
                                        settingsFile().string() + ".damaged\n\n" + damage);
    EXPECT_TRUE(s.logged(" Warnning: FileRegistry:" + damage + ": left out; the file as it was is kept in " +
                         settingsFile().string() + ".damaged.\n"));
    // Later writes neither show a second box nor make a second copy.
    ASSERT_EQ(r.createKey(kUser, "Software\\Newer"), kRegistrySuccess);
    EXPECT_EQ(ui().boxes().size(), 1u);
    EXPECT_FALSE(fs::exists(settingsFile().string() + ".damaged.2"));
  }
  // The rewritten file now has no damaged lines: no error, the good value is kept and the new key
  // is there.
  FileRegistry again(config_.string(), &ui());
  EXPECT_EQ(again.error(), "");
  std::string data;
  EXPECT_EQ(query(again, kUser, "Good", "v", data), kRegistrySuccess);
  RegistryKey key = 0;
  EXPECT_EQ(again.openKey(kUser, "Software\\Newer", RegistryAccess::Read, key), kRegistrySuccess);
}

TEST_F(FileRegistryTest, AnEarlierCopyOfADamagedFileIsNotReplaced) {
  // A copy from an earlier run is kept, and the new one goes to the next free name, .damaged.2.
  spit(settingsFile().string() + ".damaged", "the first");
  spit(settingsFile(), "\"a\"=dword:1\n");
  FileRegistry r(config_.string(), &ui());
  ASSERT_EQ(r.createKey(kUser, "Software\\New"), kRegistrySuccess);
  EXPECT_EQ(slurp(settingsFile().string() + ".damaged"), "the first");
  EXPECT_EQ(slurp(settingsFile().string() + ".damaged.2"), "\"a\"=dword:1\n");
}

// A file edited on Windows.
TEST_F(FileRegistryTest, LinesEndingInCarriageReturnsAreRead) {
  // Every line ends in CR LF, including the comment line.
  spit(settingsFile(), "# c\r\n[\"HKEY_CURRENT_USER\\\\K\"]\r\n\"a\"=string:\"x\"\r\n\"b\"=dword:2\r\n");
  FileRegistry r(config_.string(), &ui());
  EXPECT_EQ(r.error(), "");
  std::string data;
  ASSERT_EQ(query(r, kUser, "K", "a", data), kRegistrySuccess);
  EXPECT_EQ(data, "x");
  ASSERT_EQ(set(r, kUser, "K", "c", "y"), kRegistrySuccess);
  EXPECT_TRUE(ui().boxes().empty());
  EXPECT_FALSE(fs::exists(settingsFile().string() + ".damaged"));
  // After a write the file uses plain newlines, and no damaged copy is made.
  EXPECT_NE(slurp(settingsFile()).find("\"b\"=dword:2\n\"c\"=string:\"y\"\n"), std::string::npos);
}

// A dotfile manager keeps the settings in its own folder and links them in.
TEST_F(FileRegistryTest, TheUsersLinkToTheUsersFileIsFollowedAndKept) {
  const fs::path kept = config_ / "dotfiles" / "registry.ini";
  spit(kept, "[\"HKEY_CURRENT_USER\\\\K\"]\n\"a\"=string:\"x\"\n");
  fs::create_directories(settingsFile().parent_path());
  // The link is relative, so it resolves from the link's own folder to the file under dotfiles.
  fs::create_symlink(fs::path("..") / "dotfiles" / "registry.ini", settingsFile());
  FileRegistry r(config_.string(), &ui());
  EXPECT_EQ(r.error(), "");
  std::string data;
  ASSERT_EQ(query(r, kUser, "K", "a", data), kRegistrySuccess);
  ASSERT_EQ(set(r, kUser, "K", "a", "y"), kRegistrySuccess);
  EXPECT_TRUE(fs::is_symlink(settingsFile()));
  EXPECT_NE(slurp(kept).find("\"a\"=string:\"y\"\n"), std::string::npos);
  // The write replaces the target through the link and leaves no temporary or backup file beside
  // it.
  EXPECT_EQ(std::distance(fs::directory_iterator(kept.parent_path()), fs::directory_iterator()), 1)
      << "no file left beside it";
  EXPECT_TRUE(ui().boxes().empty());
}

// Which part of a link setup belongs to another user, or is missing, for the refused-link tests.
struct LinkCase {
  const char* name;
  bool linkNotOurs;    // the link belongs to another user
  bool targetNotOurs;  // the file it leads to does
  bool targetMissing;  // it leads nowhere
  bool needsRoot;      // to give something to another user
};

class FileRegistryRefusedLinkTest : public FileRegistryTest,
                                    public testing::WithParamInterface<LinkCase> {};

INSTANTIATE_TEST_SUITE_P(Links, FileRegistryRefusedLinkTest,
                         testing::Values(LinkCase{"ToNothing", false, false, true, false},
                                         LinkCase{"ToAnotherUsersFile", false, true, false, true},
                                         LinkCase{"OfAnotherUser", true, false, false, true}),
                         [](const auto& info) { return info.param.name; });

TEST_P(FileRegistryRefusedLinkTest, IsNeitherReadThroughNorReplacedAndTheUserIsToldOnce) {
  const LinkCase& k = GetParam();
  // chown and lchown to another user need root, so those cases are skipped for other users.
  if (k.needsRoot && geteuid() != 0) {
    GTEST_SKIP() << "only root can give a file to another user";
  }
  constexpr uid_t kNobody = 65534;
  const fs::path elsewhere = config_ / "elsewhere.ini";
  const std::string text = "[\"HKEY_CURRENT_USER\\\\K\"]\n";
  if (!k.targetMissing) spit(elsewhere, text);
  if (k.targetNotOurs) {
    ASSERT_EQ(chown(elsewhere.c_str(), kNobody, kNobody), 0);
  }
  fs::create_directories(settingsFile().parent_path());
  fs::create_symlink(elsewhere, settingsFile());
  if (k.linkNotOurs) {
    ASSERT_EQ(lchown(settingsFile().c_str(), kNobody, kNobody), 0);
  }

  // The refusal is decided when the registry is built: nothing is read through the link, and the
  // error is kept.
  FileRegistry r(config_.string(), &ui());
  const std::string error = "cannot read the settings file " + settingsFile().string() +
                            ": a link that is not yours, or leads to nothing or to what is not your plain file";
  EXPECT_EQ(r.error(), error);
  RegistryKey key = 0;
  EXPECT_EQ(r.openKey(kUser, "K", RegistryAccess::Read, key), kRegistryNotFound);
  EXPECT_TRUE(s.logged(" Error: FileRegistry:" + error + "; no setting is read from it.\n"));
  // Both writes are refused, but the user is told only once.
  EXPECT_EQ(r.createKey(kUser, "Software\\New"), kRegistryAccessDenied);
  EXPECT_EQ(r.createKey(kUser, "Software\\Other"), kRegistryAccessDenied);
  ASSERT_EQ(ui().boxes().size(), 1u) << "told once";
  EXPECT_EQ(ui().boxes()[0].caption, "警告");
  EXPECT_EQ(ui().boxes()[0].text, "设置没有保存.\n\n" + error + "; it is left as it is");
  EXPECT_TRUE(s.logged(" Error: FileRegistry:" + error + "; it is left as it is.\n"));
  EXPECT_TRUE(fs::is_symlink(settingsFile()));
  // Whichever check applies: a missing target is still missing, and an existing one holds its text
  // unchanged.
  EXPECT_EQ(k.targetMissing ? !fs::exists(elsewhere) : slurp(elsewhere) == text, true)
      << "what the link leads to stays as it was";
}

TEST_F(FileRegistryTest, AnAutostartEntryLinkedToNothingIsNoEntryAndSaysWhy) {
  fs::create_directories(autostartFile().parent_path());
  // The link leads to a file that does not exist.
  fs::create_symlink(config_ / "gone.desktop", autostartFile());
  FileRegistry r(config_.string(), &ui());
  std::string data;
  EXPECT_EQ(query(r, kMachine, kRunKey, kRunValueName, data), kRegistryNotFound);
  const std::string why = "cannot read the autostart entry " + autostartFile().string() +
                          ": a link that is not yours, or leads to nothing or to what is not your plain file";
  EXPECT_TRUE(s.logged(" Error: FileRegistry:" + why + ".\n"));
  // The write is refused with one box, and the link is left in place.
  EXPECT_EQ(set(r, kMachine, kRunKey, kRunValueName, "\"/usr/bin/kelvaro\""), kRegistryAccessDenied);
  ASSERT_EQ(ui().boxes().size(), 1u);
  EXPECT_EQ(ui().boxes()[0].text, "设置没有保存.\n\n" + why);
  EXPECT_TRUE(fs::is_symlink(autostartFile()));
}

TEST_F(FileRegistryTest, AnAutostartEntryOfOursEditedOnWindowsOrLinkedInIsStillOurs) {
  const std::string program = "/usr/bin/kelvaro";
  // A marked entry with CR LF line endings, reached through a link, still counts as this program's
  // own.
  const std::string ours = "[Desktop Entry]\r\nType=Application\r\nExec=\"/opt/old/kelvaro\"\r\n"
                           "X-Kelvaro-Autostart=true\r\n";
  const fs::path kept = config_ / "dotfiles" / "kelvaro.desktop";
  spit(kept, ours);
  fs::create_directories(autostartFile().parent_path());
  fs::create_symlink(kept, autostartFile());
  FileRegistry r(config_.string(), &ui());
  std::string data;
  ASSERT_EQ(query(r, kMachine, kRunKey, kRunValueName, data), kRegistrySuccess);
  EXPECT_EQ(data, "\"/opt/old/kelvaro\"");
  ASSERT_EQ(set(r, kMachine, kRunKey, kRunValueName, '"' + program + '"'), kRegistrySuccess);
  EXPECT_TRUE(fs::is_symlink(autostartFile()));
  // The set rewrites the target through the link, with plain newlines.
  EXPECT_NE(slurp(kept).find("\nExec=\"/usr/bin/kelvaro\"\n"), std::string::npos);
  ASSERT_EQ(remove(r, kMachine, kRunKey, kRunValueName), kRegistrySuccess);
  // symlink_status checks the link itself, so this passes only when the link is gone, not merely
  // dangling.
  EXPECT_FALSE(fs::exists(fs::symlink_status(autostartFile()))) << "the link goes";
  EXPECT_TRUE(fs::exists(kept)) << "the dotfile manager's file stays";
  EXPECT_TRUE(ui().boxes().empty());
}

TEST(FileRegistryNowhereTest, NoConfigDirectoryIsOneClearError) {
  SimSession s;
  // An empty config path stands for having neither variable set.
  FileRegistry r("", &s.sim.ui);
  EXPECT_EQ(r.error(), "there is no config directory for the settings: neither XDG_CONFIG_HOME nor HOME is set");
  EXPECT_EQ(r.createKey(RegistryRoot::CurrentUser, "Software\\New"), kRegistryAccessDenied);
  RegistryKey run = 0;
  // The Run key still opens with full access, but writing its value is refused and reading it
  // finds nothing.
  ASSERT_EQ(r.openKey(kMachine, kRunKey, RegistryAccess::AllAccess, run), kRegistrySuccess);
  EXPECT_EQ(r.setString(run, kRunValueName, "\"/usr/bin/kelvaro\""), kRegistryAccessDenied);
  RegistryType type{};
  std::string data;
  EXPECT_EQ(r.queryValue(run, kRunValueName, 256, type, data), kRegistryNotFound);
  // One box for the settings file and one for the autostart entry.
  ASSERT_EQ(s.sim.ui.boxes().size(), 2u) << "once for each place";
  EXPECT_EQ(s.sim.ui.boxes()[1].text, "设置没有保存.\n\nthere is no config directory for the autostart entry");
}

struct ConfigCase {
  const char* name;
  // Null cases unset the variable rather than setting it empty.
  const char* xdg;   // null: unset
  const char* home;  // null: unset
  const char* want;
};

class UserConfigDirectoryTest : public testing::TestWithParam<ConfigCase> {
 protected:
  // The variables are saved when the fixture is built and restored here, so later tests see the
  // environment as it was.
  void TearDown() override {
    restore("XDG_CONFIG_HOME", xdg_);
    restore("HOME", home_);
  }
  // An empty optional unsets the variable.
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

// Following the XDG base directory rules: an absolute XDG_CONFIG_HOME wins; a relative one is
// ignored in favour of HOME/.config; with neither variable set the result is empty.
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
