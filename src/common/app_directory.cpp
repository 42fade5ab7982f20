/*
 * Finds the directory by cutting the module path at its last separator. With no separator the
 * directory is empty, so AppFilePath gives the separator followed by the name.
 */
#include "common/app_directory.h"

#include "platform/platform.h"

std::string GetAppDirectory() {
  FileSystem& files = *platform().files;
  std::string path = files.modulePath();
  std::size_t cut = path.rfind(files.pathSeparator());
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string AppFilePath(const std::string& name) {
  return GetAppDirectory() + platform().files->pathSeparator() + name;
}
