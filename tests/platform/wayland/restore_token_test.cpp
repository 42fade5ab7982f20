// The portal's restore token in the state folder: kept whole, ours alone,
// never through a link, and nothing kept that is not a token.

#include "platform/wayland/restore_token.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh root named by the process id, removed before and after; dir_ sits two
// levels below it and is not created here, so tests see whether RestoreToken makes it.
class RestoreTokenTest : public testing::Test {
 protected:
  RestoreTokenTest() {
    root_ = fs::temp_directory_path() / ("kelvaro-token-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    dir_ = root_ / "state" / "kelvaro";
  }
  ~RestoreTokenTest() override { fs::remove_all(root_); }

  // A file that cannot be opened reads as an empty string.
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path root_;
  fs::path dir_;
};

TEST_F(RestoreTokenTest, KeepsOneTokenPerOutputInAPrivateFile) {
  RestoreToken first(dir_.string(), "HEADLESS-1");
  RestoreToken other(dir_.string(), "DP/2");
  EXPECT_EQ(first.read(), "");
  ASSERT_TRUE(first.write("4b1d-token"));
  ASSERT_TRUE(other.write("other"));
  EXPECT_EQ(first.read(), "4b1d-token");
  EXPECT_EQ(other.read(), "other");
  ASSERT_TRUE(first.write("next"));
  EXPECT_EQ(first.read(), "next");
  // The directory RestoreToken made, and its parent, must be owner-only (0700), and the token file
  // 0600.
  EXPECT_EQ(fs::status(dir_).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(dir_.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(dir_ / "screencast-HEADLESS-1.token").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // The slash in "DP/2" becomes an underscore, so the output name stays a single file name inside
  // dir_.
  EXPECT_TRUE(fs::exists(dir_ / "screencast-DP_2.token"));
}

TEST_F(RestoreTokenTest, NeverReadsOrWritesThroughALink) {
  fs::create_directories(dir_);
  const fs::path elsewhere = root_ / "elsewhere";
  std::ofstream(elsewhere) << "someones-token\n";
  // A link is planted where the token file goes: read must not follow it, and write must replace
  // the link rather than write through it, leaving the target as it was.
  fs::create_symlink(elsewhere, dir_ / "screencast-HEADLESS-1.token");
  RestoreToken token(dir_.string(), "HEADLESS-1");
  EXPECT_EQ(token.read(), "");
  ASSERT_TRUE(token.write("mine"));
  EXPECT_EQ(slurp(elsewhere), "someones-token\n");
  EXPECT_FALSE(fs::is_symlink(dir_ / "screencast-HEADLESS-1.token"));
  EXPECT_EQ(token.read(), "mine");
}

TEST_F(RestoreTokenTest, RefusesWhatIsNoToken) {
  RestoreToken token(dir_.string(), "HEADLESS-1");
  // Empty, multi-line and 5000-byte values are all refused.
  EXPECT_FALSE(token.write(""));
  EXPECT_FALSE(token.write("two\nlines"));
  EXPECT_FALSE(token.write(std::string(5000, 'a')));
  fs::create_directories(dir_);
  // A file whose content is not accepted as a token reads as empty.
  std::ofstream(dir_ / "screencast-HEADLESS-1.token") << "bad token\n";
  EXPECT_EQ(token.read(), "");
  // With an empty directory path, read gives nothing and write fails.
  EXPECT_EQ(RestoreToken("", "HEADLESS-1").read(), "");
  EXPECT_FALSE(RestoreToken("", "HEADLESS-1").write("t"));
}

TEST_F(RestoreTokenTest, LeavesAFileOfTheTemporaryNameItDidNotMake) {
  fs::create_directories(dir_);
  // A temporary file already present is neither reused nor overwritten: write fails and the file
  // keeps its content.
  std::ofstream(dir_ / "screencast-HEADLESS-1.token.new") << "not ours\n";
  RestoreToken token(dir_.string(), "HEADLESS-1");
  EXPECT_FALSE(token.write("t"));
  EXPECT_EQ(slurp(dir_ / "screencast-HEADLESS-1.token.new"), "not ours\n");
}

}  // namespace
