/*
 * Checks that each file listed by the virtual display's INF lies beside the program. The INF is
 * read line by line, with everything after ';' dropped. A bracketed line turns listing on only for
 * the plain source-files section or the one decorated with the native processor architecture.
 * Inside such a section, each non-empty line gives the text before its '=' as a file name. Every
 * name is checked on disk and each missing one logged.
 */
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/app_directory.h"
#include "install/driver_installer.h"
#include "install/text_compare.h"
#include "log/log.h"
#include "platform/platform.h"

namespace {

// The sections that list the files copied from the installation's source
// disk: the plain one and the one decorated for this processor.
constexpr std::string_view kSourceFiles = "SourceDisksFiles";

// Returns an empty view when s is all blanks. For example "  a b \r\n" becomes "a b".
std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string_view decoration() {
  switch (platform().setup->nativeProcessorArchitecture()) {
    case kArchitectureAmd64: return "amd64";
    case kArchitectureIa64: return "ia64";
    // Any architecture other than amd64 and ia64 counts as x86.
    default: return "x86";
  }
}

bool sourceFilesSection(std::string_view section) {
  if (EqualsIgnoringCase(section, kSourceFiles)) return true;
  // The size check needs at least one character after the dot. On an amd64 processor
  // "sourcedisksfiles.AMD64" matches, while "SourceDisksFiles." does not.
  return section.size() > kSourceFiles.size() + 1 &&
         EqualsIgnoringCase(section.substr(0, kSourceFiles.size()), kSourceFiles) &&
         section[kSourceFiles.size()] == '.' &&
         EqualsIgnoringCase(section.substr(kSourceFiles.size() + 1), decoration());
}

// The names the file's source-file sections list ("name = disk[, ...]").
std::vector<std::string> sourceFiles(std::FILE* inf) {
  std::vector<std::string> names;
  bool listing = false;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, inf)) {
    std::string_view line(buffer);
    line = trimmed(line.substr(0, line.find(';')));
    // A header needs at least two characters, so a lone "[" is taken as an ordinary line.
    if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
      listing = sourceFilesSection(trimmed(line.substr(1, line.size() - 2)));
    } else if (listing && !line.empty()) {
      // A line without '=' is taken whole as the file name, since find gives npos and substr then
      // keeps everything.
      names.emplace_back(trimmed(line.substr(0, line.find('='))));
    }
  }
  return names;
}

}  // namespace

bool DriverFilesPresent(const char* name) {
  FileSystem& files = *platform().files;
  std::FILE* inf = files.open(AppFilePath(kVirtualDisplayInf), "r");
  if (!inf) return true;  // the setup services report the missing file themselves
  const std::vector<std::string> names = sourceFiles(inf);
  std::fclose(inf);
  // The loop goes on after a missing file so that every missing one is logged before false is
  // returned.
  bool present = true;
  for (const std::string& file : names) {
    const std::string path = AppFilePath(file);
    if (files.exists(path)) continue;
    LogError("%s:Driver file missing: %s\n", name, path.c_str());
    present = false;
  }
  return present;
}
