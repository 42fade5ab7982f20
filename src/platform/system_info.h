#pragma once

#include "common/os_version.h"

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // Fills the extended version record; false when the platform refuses.
  virtual bool osVersion(OsVersionInfo& info) = 0;
};
