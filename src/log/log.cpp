/*
 * Writes time-stamped lines to the log file held in the session state. Each public Log function
 * goes through lockedLine, which stamps the time, takes the session's log lock, lets LogCheckSize
 * rotate an oversized file, and then writes the line. LogInfoNoLock skips the lock and the size
 * check, for use inside the rotation. Lines written before LogOpen return kErrParamFileIncomplete
 * and are lost. The header written by LogOpen names the system from the flags that
 * DetectWindowsVersion sets.
 */
#include "log/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "common/app_directory.h"
#include "common/session_state.h"
#include "platform/platform.h"

namespace {

constexpr std::size_t kMaxPathBytes = 1024;
constexpr const char* kOpenMode = "a+";
constexpr const char* kStars = "********************************************************\n";

struct TimeStamp {
  // Room for "YYYY-MM-DD hh:mm:ss" (19 characters plus the terminator); snprintf truncates rather
  // than overflows if a field is out of range.
  char text[32];
};

TimeStamp now() {
  LocalTime t = platform().clock->localTime();
  TimeStamp s;
  std::snprintf(s.text, sizeof s.text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  return s;
}

ResultCode writeLine(std::FILE* f, const TimeStamp& stamp, const char* level, const char* format,
                     std::va_list args) {
  // A line written before LogOpen, or after a failed reopen during rotation, returns this code
  // instead of writing.
  if (!f) return kErrParamFileIncomplete;
  std::fprintf(f, "%s %s: ", stamp.text, level);
  std::vfprintf(f, format, args);
  // Flushed after each line, so every line reaches the file at once.
  std::fflush(f);
  return kOk;
}

ResultCode lockedLine(const char* level, const char* format, std::va_list args) {
  // The stamp is taken before waiting for the lock, so under contention lines may land slightly
  // out of time order.
  TimeStamp stamp = now();
  SessionState& s = session();
  std::lock_guard lock(s.logLock);
  // The rotation runs under the same lock as the write, so no other thread writes while the file
  // is being swapped.
  LogCheckSize();
  return writeLine(s.logFile, stamp, level, format, args);
}

std::string logPath(const char* name) { return AppFilePath(name); }

const char* windowsName(const SessionState& s) {
  if (s.isWin2000) return "windows 2000";
  if (s.isWinXP) return "windows XP";
  if (s.isWinVista) return "windows Vista";
  if (s.isWin7) return "windows 7";
  return "unknown windows system";
}

void writeHeader(const SessionState& s) {
  const OsVersionInfo& v = s.osVersionInfo;
  LogInfo("\n\n\n");
  LogInfo("%s", kStars);
  LogInfo("Kelvaro Driver, copyright (C) Kelvaro. All rights reserved.\n");
  LogInfo("This program is licensed for use with Kelvaro e-ink monitors only.\n");
  LogInfo("OS : %s.\n", windowsName(s));
  LogInfo("Windows version: %d.%d.%d.%d\n", static_cast<int>(v.major), static_cast<int>(v.minor),
          static_cast<int>(v.build), static_cast<int>(v.platformId));
  LogInfo("Service pack: %d.%d ProductType: %d , patch:%s.\n", v.servicePackMajor,
          v.servicePackMinor, v.productType, v.servicePack.c_str());
  LogInfo("Kelvaro application start now ...\n");
  LogInfo("%s", kStars);
}

}  // namespace

// Expands to the body of a variadic log function: the va_list is passed on to lockedLine and ended
// before its code is returned.
#define KELVARO_LOG_BODY(level)                   \
  std::va_list args;                              \
  va_start(args, format);                         \
  ResultCode r = lockedLine(level, format, args); \
  va_end(args);                                   \
  return r

ResultCode LogError(const char* format, ...) { KELVARO_LOG_BODY("Error"); }
ResultCode LogInfo(const char* format, ...) { KELVARO_LOG_BODY("Info"); }
ResultCode LogWarning(const char* format, ...) { KELVARO_LOG_BODY("Warnning"); }

ResultCode LogInfoNoLock(const char* format, ...) {
  TimeStamp stamp = now();
  std::va_list args;
  va_start(args, format);
  ResultCode r = writeLine(session().logFile, stamp, "Info", format, args);
  va_end(args);
  return r;
}

void LogCheckSize() {
  SessionState& s = session();
  // Example: at a position of 5242900 the file is rotated before the next line, while at 5242879
  // it is not, so a file can pass the limit by one line.
  if (!s.logFile || std::ftell(s.logFile) < kLogRotationLimit) return;
  // This note goes into the old file just before it is closed and becomes the backup.
  LogInfoNoLock("backup log file due to size >= %d", static_cast<int>(kLogRotationLimit));
  std::fclose(s.logFile);
  s.logFile = nullptr;
  FileSystem& files = *platform().files;
  const std::string log = logPath(kLogFileName);
  const std::string backup = logPath(kLogBackupName);
  // A backup left by an earlier rotation is replaced, so the log stays bounded.
  if (files.exists(backup)) files.remove(backup);
  // If the rename fails, the reopen below appends to the same full file, and rotation is tried
  // again at the next line.
  files.rename(log, backup);
  s.logFile = files.open(log, kOpenMode);
  // With no file reopened, every later line returns kErrParamFileIncomplete.
  if (!s.logFile) {
    platform().ui->messageBox(0, "不能重新打开日志文件!", "错误", MessageBoxKind::Ok);
  }
}

ResultCode LogOpen() {
  SessionState& s = session();
  bool alreadyOpen = false;
  {
    std::lock_guard lock(s.logLock);
    alreadyOpen = s.logFile != nullptr;
    if (!alreadyOpen) {
      const std::string path = logPath(kLogFileName);
      // kErrFileOpen covers both a path of 1024 bytes or more and a failed open; the lock guard
      // releases the lock on return.
      if (path.size() >= kMaxPathBytes) return kErrFileOpen;
      s.logFile = platform().files->open(path, kOpenMode);
      if (!s.logFile) return kErrFileOpen;
    }
  }
  // Outside the lock: the line operations take it themselves.
  if (alreadyOpen) {
    // A repeated LogOpen keeps the existing file and only logs the repeated call.
    LogError("reinitial log, abort.\n");
  } else {
    writeHeader(s);
  }
  return kOk;
}

void DetectWindowsVersion() {
  SessionState& s = session();
  // Cleared and given its record size before the query, so any field the query leaves alone reads
  // 0.
  s.osVersionInfo = {};
  s.osVersionInfo.size = OsVersionInfo::kRecordSize;
  platform().system->osVersion(s.osVersionInfo);
  const std::uint32_t major = s.osVersionInfo.major;
  const std::uint32_t minor = s.osVersionInfo.minor;
  s.isWin2000 = major == 5 && minor == 0;
  // Any 5.x other than 5.0 counts as XP, 5.2 included. Example: 6.1 sets only isWin7, while 6.2 or
  // 10.0 sets no flag, so isKnownWindows is false.
  s.isWinXP = major == 5 && minor != 0;
  s.isWinVista = major == 6 && minor == 0;
  s.isWin7 = major == 6 && minor == 1;
  s.isKnownWindows = s.isWin2000 || s.isWinXP || s.isWinVista || s.isWin7;
}
