/*
 * Fills OsVersionInfo from ntdll's RtlGetVersion, looked up at run time, and returns false when
 * the module, the entry or the call fails.
 */
#include "platform/win32/win32_system_info.h"

#include <windows.h>

#include "platform/win32/proc_address.h"
#include "platform/win32/utf16.h"

namespace {

using RtlGetVersionEntry = LONG(WINAPI*)(OSVERSIONINFOEXW*);

// info.size is copied from the platform record's size field, so the port's record size must equal
// the platform's extended record.
static_assert(sizeof(OSVERSIONINFOEXW) == OsVersionInfo::kRecordSize);

}  // namespace

bool Win32SystemInfo::osVersion(OsVersionInfo& info) {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (!ntdll) return false;
  const auto rtlGetVersion = procAddress<RtlGetVersionEntry>(ntdll, "RtlGetVersion");
  if (!rtlGetVersion) return false;
  OSVERSIONINFOEXW v{};
  v.dwOSVersionInfoSize = sizeof v;
  // RtlGetVersion returns an NTSTATUS where zero is success; on any other status `info` is left
  // untouched.
  if (rtlGetVersion(&v) != 0) return false;
  info = {};
  info.size = v.dwOSVersionInfoSize;
  info.major = v.dwMajorVersion;
  info.minor = v.dwMinorVersion;
  info.build = v.dwBuildNumber;
  info.platformId = v.dwPlatformId;
  info.servicePack = toUtf8(v.szCSDVersion);
  info.servicePackMajor = v.wServicePackMajor;
  info.servicePackMinor = v.wServicePackMinor;
  info.suiteMask = v.wSuiteMask;
  info.productType = v.wProductType;
  return true;
}
