/*
 * Holds one version record, reported by osVersion until a test replaces it through setVersion.
 */
#pragma once

#include "platform/system_info.h"

// Reports whatever version a test sets.
class SimSystemInfo : public SystemInfo {
 public:
  bool osVersion(OsVersionInfo& info) override;
  void setVersion(const OsVersionInfo& v) { version_ = v; }

 private:
  OsVersionInfo version_{OsVersionInfo::kRecordSize, 6, 1, 7601, 2, "Service Pack 1", 1, 0, 0x100, 1};
};
