// The panel's output folder: made when missing, and in a folder of the user's
// only our own files of an earlier run are replaced.

#include "simworld/panel_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_process.h"

namespace {

namespace fs = std::filesystem;

class PanelFolderTest : public ::testing::Test {
 protected:
  fs::path folder() const { return fs::path(process.path("home")); }
  void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

  ScratchProcess process;
};

TEST_F(PanelFolderTest, AMissingFolderIsMade) {
  const fs::path dir = folder() / "panel";
  EXPECT_EQ(preparePanelFolder(dir.string()), "");
  EXPECT_TRUE(fs::is_directory(dir));
}

TEST_F(PanelFolderTest, AUsersFolderKeepsEverythingButOurFiles) {
  fs::create_directories(folder() / "Documents");
  write(folder() / "notes.txt", "mine");
  write(folder() / "Documents" / "letter.txt", "mine too");
  for (const char* ours : {kTranscriptFile, kPanelPictureFile, kPanelPhotoFile}) write(folder() / ours, "old run");

  EXPECT_EQ(preparePanelFolder(folder().string()), "");
  EXPECT_EQ(ScratchProcess::readFile((folder() / "notes.txt").string()), "mine");
  EXPECT_EQ(ScratchProcess::readFile((folder() / "Documents" / "letter.txt").string()), "mine too");
  for (const char* ours : {kTranscriptFile, kPanelPictureFile, kPanelPhotoFile}) {
    EXPECT_FALSE(fs::exists(folder() / ours)) << ours;
  }
}

TEST_F(PanelFolderTest, AFolderWhereOurFileGoesIsRefusedAndKept) {
  fs::create_directories(folder() / kPanelPictureFile);
  write(folder() / kPanelPictureFile / "inside.txt", "mine");
  EXPECT_NE(preparePanelFolder(folder().string()), "");
  EXPECT_TRUE(fs::exists(folder() / kPanelPictureFile / "inside.txt"));
}

TEST_F(PanelFolderTest, AFileWhereTheFolderGoesIsRefusedAndKept) {
  fs::create_directories(folder());
  write(folder() / "panel", "mine");
  EXPECT_NE(preparePanelFolder((folder() / "panel").string()), "");
  EXPECT_EQ(ScratchProcess::readFile((folder() / "panel").string()), "mine");
}

}  // namespace
