/*
 * Checks the file wrapper against the real file system, inside a fresh temporary folder whose name
 * holds Chinese characters and a space. Names go in as UTF-8 and must reach the system intact. A
 * file written through the wrapper must therefore also be found by GetFileAttributesW under its
 * UTF-16 name. SetUp makes the folder, and TearDown deletes the two file names the tests use and
 * then the folder.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/utf16.h"
#include "platform/win32/win32_files.h"

namespace {

// A fresh folder with a Chinese name and a space in the temporary directory,
// removed with what the test left in it.
class Win32FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    // GetTempPathW returns a path ending in a backslash, so the name is appended directly. The
    // process id keeps concurrent runs apart.
    dir_ = toUtf8(temp) + "凯瓦罗 测试" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(toUtf16(dir_).c_str(), nullptr));
  }
  void TearDown() override {
    for (const char* name : {"\\参数.txt", "\\other.txt"}) {
      DeleteFileW(toUtf16(dir_ + name).c_str());
    }
    // RemoveDirectoryW fails on a folder that is not empty, which is why the known files are
    // deleted first.
    RemoveDirectoryW(toUtf16(dir_).c_str());
  }
  std::string path(const char* name) const { return dir_ + "\\" + name; }

  Win32Files files_;
  std::string dir_;
};

TEST_F(Win32FilesTest, ModulePathIsTheRunningExecutable) {
  const std::string path = files_.modulePath();
  ASSERT_GT(path.size(), 3u);
  EXPECT_EQ(path.substr(1, 2), ":\\");
  EXPECT_EQ(path.substr(path.rfind('\\') + 1), "win32_platform_test.exe");
  EXPECT_EQ(files_.pathSeparator(), '\\');
}

TEST_F(Win32FilesTest, WritesAndReadsAFileWithAChineseName) {
  const std::string name = path("参数.txt");
  EXPECT_FALSE(files_.exists(name));
  std::FILE* out = files_.open(name, "w");
  ASSERT_NE(out, nullptr);
  std::fputs("disp_mode=1\n", out);
  std::fclose(out);
  EXPECT_TRUE(files_.exists(name));
  // The system sees the same name: the conversion is UTF-16 at the call.
  EXPECT_NE(GetFileAttributesW((toUtf16(dir_) + L"\\\u53c2\u6570.txt").c_str()),
            INVALID_FILE_ATTRIBUTES);
  std::FILE* in = files_.open(name, "r");
  ASSERT_NE(in, nullptr);
  char line[32] = {};
  ASSERT_NE(std::fgets(line, sizeof line, in), nullptr);
  std::fclose(in);
  EXPECT_STREQ(line, "disp_mode=1\n");
}

TEST_F(Win32FilesTest, RenameRefusesToReplaceAndRemoveDeletes) {
  for (const char* name : {"参数.txt", "other.txt"}) {
    std::FILE* f = files_.open(path(name), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  // other.txt already exists, so this rename must fail and leave the source where it was.
  EXPECT_FALSE(files_.rename(path("参数.txt"), path("other.txt")));
  EXPECT_TRUE(files_.exists(path("参数.txt")));
  EXPECT_TRUE(files_.remove(path("other.txt")));
  EXPECT_FALSE(files_.exists(path("other.txt")));
  EXPECT_TRUE(files_.rename(path("参数.txt"), path("other.txt")));
  EXPECT_FALSE(files_.exists(path("参数.txt")));
  // Removing a name that no longer exists reports failure.
  EXPECT_FALSE(files_.remove(path("参数.txt")));
}

TEST_F(Win32FilesTest, OpeningAMissingFileForReadingFails) {
  EXPECT_EQ(files_.open(path("missing.txt"), "r"), nullptr);
}

}  // namespace
