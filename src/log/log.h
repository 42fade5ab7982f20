#pragma once

// The program's rolling text log, "Veldspan.log" beside the executable. Every
// line: local time stamp, level word, then the caller's text (which starts with
// the caller's name and a colon and carries its own line end).

#include "common/result_codes.h"

#define KELVARO_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

// 0, or kErrParamFileIncomplete (4096) while no log is open. Any thread.
ResultCode LogError(const char* format, ...) KELVARO_PRINTF(1, 2);
ResultCode LogInfo(const char* format, ...) KELVARO_PRINTF(1, 2);
ResultCode LogWarning(const char* format, ...) KELVARO_PRINTF(1, 2);

// An info line written without the lock and the size check; for the rotation,
// which already holds the lock.
ResultCode LogInfoNoLock(const char* format, ...) KELVARO_PRINTF(1, 2);

// Opens the log and writes its header: 0, or kErrFileOpen.
ResultCode LogOpen();

// Rotates to "Veldspan.log.old" once the log has reached kLogRotationLimit.
// Runs inside the lock.
void LogCheckSize();

// Fills the version record and the isWin* flags from the platform.
void DetectWindowsVersion();

inline constexpr long kLogRotationLimit = 5242880;
inline constexpr const char* kLogFileName = "Veldspan.log";
inline constexpr const char* kLogBackupName = "Veldspan.log.old";
