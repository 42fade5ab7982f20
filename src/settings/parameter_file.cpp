/*
 * Saves and restores the session's settings as one comma-separated text record in a 512-byte file
 * beside the executable. formatRecord writes fifteen fields with the remember flag first, and
 * restoreTargets lists where the fourteen after the flag are read back into, in the same order, so
 * the two must change together. Restore puts the saved capture and display modes into
 * cap_mode_saved and disp_mode_saved, not into the live fields.
 */
#include "settings/parameter_file.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/app_directory.h"
#include "common/session_state.h"
#include "log/log.h"
#include "platform/platform.h"
#include "settings/parameter_record.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens an existing file as it is, or creates it empty.
File openAlways(const std::string& path, const char* existingMode) {
  FileSystem& files = *platform().files;
  // A missing file is created with "w+b" whatever mode was asked for, so a restore from it reads
  // no fields.
  return File(files.open(path, files.exists(path) ? existingMode : "w+b"));
}

// Where each field after the remember flag is read into, in file order.
struct Target {
  std::atomic<int>* wide = nullptr;
  std::atomic<std::uint8_t>* byte = nullptr;  // keeps the low 8 bits

  void store(std::int32_t v) const {
    if (wide) *wide = v;
    // Example: a stored 300 becomes 44, its low 8 bits.
    if (byte) *byte = static_cast<std::uint8_t>(v);
  }
};

std::array<Target, 14> restoreTargets(SessionState& s) {
  auto& t = s.grayThresholds;
  return {{{&s.cap_mode_saved},
           {&s.disp_mode_saved},
           {&s.clearType},
           {&s.interval_time},
           {nullptr, &t[0]},
           {nullptr, &t[1]},
           {nullptr, &t[2]},
           {nullptr, &t[3]},
           {nullptr, &t[4]},
           {nullptr, &t[5]},
           {&s.A5settingParam},
           {&s.mainScreenForceMode},
           {&s.m_ScreenWidthT},
           {&s.m_ScreenHeightT}}};
}

// Fifteen ints need at most 15 x 11 + 14 = 179 characters, so the record always fits in 512 and
// the returned length is the number of characters written.
int formatRecord(const SessionState& s, char (&record)[kParamFileSize]) {
  auto& t = s.grayThresholds;
  return std::snprintf(record, sizeof record, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d",
                       s.saveAllFlag.load(), s.cap_mode.load(), s.disp_mode.load(),
                       s.clearType.load(), s.interval_time.load(), t[0].load(), t[1].load(),
                       t[2].load(), t[3].load(), t[4].load(), t[5].load(), s.A5settingParam.load(),
                       s.mainScreenForceMode.load(), s.m_ScreenWidthT.load(),
                       s.m_ScreenHeightT.load());
}

void logRestored(const SessionState& s) {
  LogInfo(
      "%s:cap_mode_saved(%d),disp_mode_saved(%d),clearType(%d),interval_time(%d),"
      "saveAllFlag(%d),A5settingParam(%d),mainScreenForceMode(%d),m_ScreenWidthT(%d),"
      "m_ScreenHeightT(%d)\n",
      "OV_restoreParameters", s.cap_mode_saved.load(), s.disp_mode_saved.load(), s.clearType.load(),
      s.interval_time.load(), s.saveAllFlag.load(), s.A5settingParam.load(),
      s.mainScreenForceMode.load(), s.m_ScreenWidthT.load(), s.m_ScreenHeightT.load());
}

}  // namespace

ResultCode OV_saveParameters() {
  File file = openAlways(AppFilePath(kParamFileName), "r+b");
  if (!file) return kErrFileOpen;
  // The file is zeroed to 512 bytes before the record is written over its start, so a shorter
  // record leaves no tail of an older, longer one.
  static constexpr char kZeros[kParamFileSize] = {};
  char record[kParamFileSize];
  const std::size_t length = static_cast<std::size_t>(formatRecord(session(), record));
  std::FILE* f = file.get();
  // If any step fails, the && stops before the explicit fclose, and the File's destructor closes
  // the file instead.
  const bool written = std::fwrite(kZeros, 1, sizeof kZeros, f) == sizeof kZeros &&
                       std::fseek(f, 0, SEEK_SET) == 0 &&
                       std::fwrite(record, 1, length, f) == length && std::fflush(f) == 0;
  // A write that did not reach the file is not reported as a save.
  return written && std::fclose(file.release()) == 0 ? kOk : kErrFileOpen;
}

ResultCode OV_restoreParameters() {
  char text[kParamFileSize] = {};
  std::size_t length = 0;
  {
    File file = openAlways(AppFilePath(kParamFileName), "rb");
    if (!file) return kErrFileOpen;
    // Reading stops at 512 bytes, and the end of this scope closes the file before parsing starts.
    length = std::fread(text, 1, sizeof text, file.get());
  }
  // The text ends at the first zero byte.
  RecordTokens tokens(std::string_view(text, strnlen(text, length)));
  SessionState& s = session();
  std::string_view token;
  if (!tokens.next(token)) return kErrParamFileIncomplete;
  s.saveAllFlag = parseDecimal(token);
  // A remember flag of 0 ends the restore with every other field untouched.
  if (s.saveAllFlag == 0) return kErrParamFileIncomplete;
  // Example: a file holding only "1,2,3" stores cap_mode_saved 2 and disp_mode_saved 3, then
  // reports the file as incomplete.
  for (const Target& target : restoreTargets(s)) {
    if (!tokens.next(token)) return kErrParamFileIncomplete;
    target.store(parseDecimal(token));
  }
  logRestored(s);
  return kOk;
}
