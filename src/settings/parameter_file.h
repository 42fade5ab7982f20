#pragma once

// The user's settings in "saveParamFile" beside the executable: fifteen
// decimal numbers separated by commas, then zero bytes up to offset 512.

#include <cstddef>

#include "common/result_codes.h"

inline constexpr const char* kParamFileName = "saveParamFile";
inline constexpr std::size_t kParamFileSize = 512;

// Writes every setting: 0, or kErrFileOpen when the file cannot be opened or
// written.
ResultCode OV_saveParameters();

// Reads the settings back, as far as the file has fields. 0 when all fifteen
// were read; kErrParamFileIncomplete when the file is empty or short or its
// remember flag is 0 (the fields read so far keep their new values);
// kErrFileOpen when it cannot be opened. Creates an empty file when there is
// none. Any bytes are accepted.
ResultCode OV_restoreParameters();
