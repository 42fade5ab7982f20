/*
 * Rewrites the virtual display's INF in place. Each line holding MirrorDriver becomes a registry
 * line setting that value to 1 on Vista or 7, and to 0 otherwise. The whole new text is built in
 * memory before the file is reopened for writing. A failure to read, to open for writing, to write
 * in full or to close gives 0.
 */
#include <cstdio>
#include <string>

#include "common/app_directory.h"
#include "common/session_state.h"
#include "install/driver_installer.h"
#include "log/log.h"
#include "platform/platform.h"

namespace {

constexpr const char* kName = "FixInfFile";
constexpr const char* kMirrorWord = "MirrorDriver";

// The text of the file with every complete line that holds the word replaced.
std::string fixedText(std::FILE* in, const std::string& replacement) {
  std::string text;
  std::string line;
  for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
    line += static_cast<char>(c);
    if (c != '\n') continue;
    // The whole line is replaced, whatever else it holds; a comment line that mentions the word is
    // replaced too.
    text += line.find(kMirrorWord) == std::string::npos ? line : replacement;
    line.clear();
  }
  // A last line without its newline stays as it was.
  return text + line;
}

}  // namespace

int FixInfFile() {
  const SessionState& s = session();
  FileSystem& files = *platform().files;
  const std::string path = AppFilePath(kVirtualDisplayInf);
  std::FILE* in = files.open(path, "r");
  if (!in) {
    LogError("%s:Read INF File Failed\n", kName);
    return 0;
  }
  const std::string replacement =
      std::string("HKR,, MirrorDriver, %REG_DWORD%, ") + (s.isWinVista || s.isWin7 ? "1\n" : "0\n");
  const std::string text = fixedText(in, replacement);
  std::fclose(in);

  std::FILE* out = files.open(path, "w");
  if (!out) {
    LogError("%s:Write INF File Failed\n", kName);
    return 0;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // The close is checked as well, since buffered text may only fail to reach the file when it is
  // closed.
  if (std::fclose(out) != 0 || !written) {
    LogError("%s:Write INF File Failed\n", kName);
    return 0;
  }
  return 1;
}
