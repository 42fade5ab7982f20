#pragma once

#include "platform/system_info.h"

// Not Windows: no Windows version, the kernel named as the patch level.
class KernelSystemInfo : public SystemInfo {
 public:
  bool osVersion(OsVersionInfo& info) override;
};
