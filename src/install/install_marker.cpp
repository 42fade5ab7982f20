/*
 * Tests for the marker by opening it for reading, and creates it by opening it in append mode,
 * which writes nothing; a failed create is silently ignored.
 */
#include "install/install_marker.h"

#include <cstdio>

#include "common/app_directory.h"
#include "platform/platform.h"

bool InstallMarkerPresent() {
  std::FILE* f = platform().files->open(AppFilePath(kInstallFlagName), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

void CreateInstallMarker() {
  if (std::FILE* f = platform().files->open(AppFilePath(kInstallFlagName), "ab")) std::fclose(f);
}
