#pragma once

#include "platform/system_info.h"

// Not Windows: reports the kernel's release as the version numbers.
class KernelSystemInfo : public SystemInfo {
 public:
  bool osVersion(OsVersionInfo& info) override;
};
