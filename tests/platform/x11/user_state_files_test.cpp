#include "platform/x11/user_state_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/posix/png_decoder.h"
#include "platform/x11/program_file_images.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A program directory holding "kelvaro" and Start.png, and a state directory
// not yet made.
class UserStateFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kelvaro-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "bin");
    put(root_ / "bin/Start.png", "shipped picture");
  }
  void TearDown() override { fs::remove_all(root_); }

  UserStateFiles files(bool programDirWritable) {
    return UserStateFiles((root_ / "bin/kelvaro").string(), (root_ / "state/kelvaro").string(),
                          programDirWritable);
  }
  std::string program(const char* name) const { return (root_ / "bin" / name).string(); }
  fs::path state(const char* name) const { return root_ / "state/kelvaro" / name; }

  bool write(FileSystem& f, const std::string& path, const char* text) {
    std::FILE* out = f.open(path, "wb");
    if (!out) return false;
    std::fputs(text, out);
    return std::fclose(out) == 0;
  }
  std::string read(FileSystem& f, const std::string& path) {
    std::FILE* in = f.open(path, "rb");
    if (!in) return "(none)";
    char buf[64] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, in);
    std::fclose(in);
    return std::string(buf, n);
  }

  fs::path root_;
};

TEST_F(UserStateFilesTest, AReadOnlyProgramDirectoryKeepsWrittenFilesInTheStateDirectory) {
  UserStateFiles f = files(false);
  ASSERT_TRUE(write(f, program("saveParamFile"), "1,1,1"));
  EXPECT_EQ(slurp(state("saveParamFile")), "1,1,1");
  EXPECT_FALSE(fs::exists(program("saveParamFile")));
  EXPECT_EQ((fs::status(root_ / "state/kelvaro").permissions() & fs::perms::all),
            fs::perms::owner_all);
  EXPECT_EQ(read(f, program("saveParamFile")), "1,1,1");
  EXPECT_TRUE(f.exists(program("saveParamFile")));
  EXPECT_EQ(read(f, program("Start.png")), "shipped picture") << "shipped files are still found";
  EXPECT_EQ(f.modulePath(), program("kelvaro"));
}

TEST_F(UserStateFilesTest, RotationAndRemovalTouchOnlyTheStateDirectory) {
  UserStateFiles f = files(false);
  put(program("Veldspan.log"), "not ours");
  ASSERT_TRUE(write(f, program("Veldspan.log"), "ours"));
  ASSERT_TRUE(f.rename(program("Veldspan.log"), program("Veldspan.log.old")));
  EXPECT_EQ(slurp(state("Veldspan.log.old")), "ours");
  EXPECT_FALSE(f.rename(program("Start.png"), program("Veldspan.log.old"))) << "no replacing";
  EXPECT_FALSE(f.remove(program("Start.png")));
  EXPECT_TRUE(f.remove(program("Veldspan.log.old")));
  EXPECT_FALSE(fs::exists(state("Veldspan.log.old")));
  EXPECT_EQ(slurp(program("Start.png")), "shipped picture");
  EXPECT_EQ(slurp(program("Veldspan.log")), "not ours");
}

TEST_F(UserStateFilesTest, AWritableProgramDirectoryAndOtherPlacesAreUsedAsTheyAre) {
  UserStateFiles writable = files(true);
  ASSERT_TRUE(write(writable, program("installFlag"), ""));
  EXPECT_TRUE(fs::exists(program("installFlag")));
  UserStateFiles readOnly = files(false);
  const std::string elsewhere = (root_ / "elsewhere.txt").string();
  ASSERT_TRUE(write(readOnly, elsewhere, "x"));
  EXPECT_EQ(slurp(elsewhere), "x");
  EXPECT_FALSE(fs::exists(root_ / "state"));
}

// Installed: the program's folder is the system's (root may write there, and
// it holds nothing of ours but the program), the pictures are in the data folder.
TEST_F(UserStateFilesTest, AnInstalledProgramWritesOnlyToTheStateDirectory) {
  fs::create_directories(root_ / "share/kelvaro");
  put(root_ / "share/kelvaro/Close.png", "packaged picture");
  UserStateFiles f = UserStateFiles::installed(program("kelvaro"), (root_ / "state/kelvaro").string(),
                                               (root_ / "share/kelvaro").string());
  ASSERT_TRUE(write(f, program("Veldspan.log"), "log"));
  EXPECT_EQ(slurp(state("Veldspan.log")), "log");
  EXPECT_FALSE(fs::exists(program("Veldspan.log"))) << "the program's folder is writable here";
  EXPECT_EQ(read(f, program("Close.png")), "packaged picture");
  EXPECT_EQ(read(f, program("Start.png")), "(none)") << "not from beside the program";
  EXPECT_FALSE(f.remove(program("Close.png")));
  EXPECT_TRUE(fs::exists(root_ / "share/kelvaro/Close.png"));

  UserStateFiles homeless = UserStateFiles::installed(program("kelvaro"), "",
                                                      (root_ / "share/kelvaro").string());
  EXPECT_FALSE(write(homeless, program("installFlag"), ""));
  EXPECT_FALSE(fs::exists(program("installFlag")));
  EXPECT_EQ(read(homeless, program("Close.png")), "packaged picture");
}

TEST_F(UserStateFilesTest, TheDataFolderBesideTheProgramsMarksItInstalled) {
  setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
  const auto beside = programFilesFor(program("kelvaro"), "../share/kelvaro");
  fs::create_directories(root_ / "share/kelvaro");
  put(root_ / "share/kelvaro/Start.png", "packaged picture");
  const auto installed = programFilesFor(program("kelvaro"), "../share/kelvaro");
  unsetenv("XDG_STATE_HOME");

  ASSERT_TRUE(write(*beside, program("saveParamFile"), "beside"));
  EXPECT_EQ(slurp(program("saveParamFile")), "beside");
  EXPECT_EQ(read(*beside, program("Start.png")), "shipped picture");
  ASSERT_TRUE(write(*installed, program("saveParamFile"), "kept"));
  EXPECT_EQ(slurp(state("saveParamFile")), "kept");
  EXPECT_EQ(read(*installed, program("Start.png")), "packaged picture");
  EXPECT_EQ(installed->modulePath(), program("kelvaro"));
}

// The decoder opens paths as they are: the pictures named beside the program
// must come from where its files are read.
TEST_F(UserStateFilesTest, PicturesAreDecodedFromWhereTheProgramsFilesAre) {
  const fs::path assets = KELVARO_SOURCE_DIR "/assets";
  fs::create_directories(root_ / "share/kelvaro");
  fs::copy_file(assets / "Start.png", root_ / "share/kelvaro/Start.png");
  UserStateFiles f = UserStateFiles::installed(program("kelvaro"), (root_ / "state/kelvaro").string(),
                                               (root_ / "share/kelvaro").string());
  ProgramFileImages images(f);
  PngDecoder png;
  Picture packaged, expected;
  ASSERT_TRUE(images.decodePng(program("Start.png"), packaged, 800, 600));
  ASSERT_TRUE(png.decodePng((assets / "Start.png").string(), expected, 800, 600));
  EXPECT_EQ(packaged.bgr, expected.bgr);

  fs::create_directories(root_ / "state/kelvaro");
  fs::copy_file(assets / "Close.png", state("Start.png"));
  Picture own;
  ASSERT_TRUE(images.decodePng(program("Start.png"), own, 800, 600));
  ASSERT_TRUE(png.decodePng((assets / "Close.png").string(), expected, 800, 600));
  EXPECT_EQ(own.bgr, expected.bgr) << "the user's own start picture takes the packaged one's place";
  int width = 0, height = 0;
  EXPECT_TRUE(images.readPngSize(program("Start.png"), width, height));
  EXPECT_FALSE(images.readPngSize(program("Missing.png"), width, height));
}

TEST(UserStateDirectoryTest, FollowsXdgStateHomeWhenAbsoluteElseHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/x/state", "/home/u", "/x/state/kelvaro"},
      {"relative", "/home/u", "/home/u/.local/state/kelvaro"},
      {nullptr, "/home/u", "/home/u/.local/state/kelvaro"},
      {nullptr, nullptr, ""},
  };
  const std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
  for (const Case& c : cases) {
    c.xdg ? setenv("XDG_STATE_HOME", c.xdg, 1) : unsetenv("XDG_STATE_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(userStateDirectory(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
  setenv("HOME", savedHome.c_str(), 1);
  unsetenv("XDG_STATE_HOME");
}

}  // namespace
