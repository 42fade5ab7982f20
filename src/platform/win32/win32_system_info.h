#pragma once

#include "platform/system_info.h"

// The version the kernel reports (RtlGetVersion), which unlike GetVersionEx is
// not capped at Windows 8 for programs without a compatibility manifest.
class Win32SystemInfo : public SystemInfo {
 public:
  bool osVersion(OsVersionInfo& info) override;
};
