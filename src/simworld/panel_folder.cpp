/*
 * Prepares the panel folder for a run: creates it if missing, then deletes any earlier copy of the
 * three named files, refusing a name taken by a folder or link. Returns an empty string on
 * success, else the reason.
 */
#include "simworld/panel_folder.h"

#include <filesystem>

namespace fs = std::filesystem;

std::string preparePanelFolder(const std::string& dir) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) return "cannot create " + dir + ": " + error.message();
  if (!fs::is_directory(dir, error)) return dir + " is not a folder";
  for (const char* name : {kTranscriptFile, kPanelPictureFile, kPanelPhotoFile}) {
    const fs::path file = fs::path(dir) / name;
    // symlink_status does not follow a link, so a link with our file's name is seen as a link here
    // and refused below instead of having its target removed.
    const fs::file_status status = fs::symlink_status(file, error);
    // A missing file needs no removal.
    if (!fs::exists(status)) continue;
    // A folder or link of that name is not one of our files.
    if (!fs::is_regular_file(status)) return file.string() + " is in the way and not a file of ours";
    if (!fs::remove(file, error)) return "cannot replace " + file.string() + ": " + error.message();
  }
  return {};
}
