/*
 * Copies the set record into the caller's record only when the caller's size field equals the
 * record size.
 */
#include "platform/sim/sim_system_info.h"

bool SimSystemInfo::osVersion(OsVersionInfo& info) {
  if (info.size != OsVersionInfo::kRecordSize) return false;
  info = version_;
  info.size = OsVersionInfo::kRecordSize;
  return true;
}
