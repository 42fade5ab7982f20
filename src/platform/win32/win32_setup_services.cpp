#include "platform/win32/win32_setup_services.h"

// clang-format off
#include <windows.h>
#include <cfgmgr32.h>
#include <setupapi.h>
#include <shlobj.h>
#include <usb.h>
// clang-format on

#include <cstring>

#include "platform/win32/proc_address.h"
#include "platform/win32/utf16.h"

namespace {

static_assert(sizeof(Guid) == sizeof(GUID));
static_assert(kErrorFileNotFound == ERROR_FILE_NOT_FOUND &&
              kErrorInsufficientBuffer == ERROR_INSUFFICIENT_BUFFER &&
              kErrorProcNotFound == ERROR_PROC_NOT_FOUND && kErrorNoMoreItems == ERROR_NO_MORE_ITEMS);
static_assert(kArchitectureAmd64 == PROCESSOR_ARCHITECTURE_AMD64 &&
              kArchitectureIa64 == PROCESSOR_ARCHITECTURE_IA64);

using UpdateDriverFunction = BOOL(WINAPI*)(HWND, const wchar_t*, const wchar_t*, DWORD, BOOL*);

HDEVINFO setOf(DeviceInfoSet set) { return reinterpret_cast<HDEVINFO>(set); }

GUID toGuid(const Guid& g) {
  GUID out{g.data1, g.data2, g.data3, {}};
  std::memcpy(out.Data4, g.data4, sizeof out.Data4);
  return out;
}

Guid fromGuid(const GUID& g) {
  Guid out;
  out.data1 = g.Data1;
  out.data2 = g.Data2;
  out.data3 = g.Data3;
  std::memcpy(out.data4, g.Data4, sizeof out.data4);
  return out;
}

DeviceInfoData fromDevInfo(const SP_DEVINFO_DATA& d) { return {fromGuid(d.ClassGuid), d.DevInst}; }

// The set's own record of a member, which SetupAPI needs whole: found again by
// its device node.
bool memberOf(HDEVINFO set, DeviceInstance devInst, SP_DEVINFO_DATA& out) {
  for (DWORD i = 0;; ++i) {
    out = {};
    out.cbSize = sizeof out;
    if (!SetupDiEnumDeviceInfo(set, i, &out)) return false;
    if (out.DevInst == devInst) return true;
  }
}

// The texts of a REG_MULTI_SZ or REG_SZ property.
std::vector<std::string> textsOf(const wchar_t* data, std::size_t chars) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from < chars && data[from] != L'\0') {
    const std::size_t len = wcsnlen(data + from, chars - from);
    out.push_back(toUtf8(std::wstring_view(data + from, len)));
    from += len + 1;
  }
  return out;
}

}  // namespace

bool Win32SetupServices::failed() {
  lastError_ = GetLastError();
  return false;
}

DeviceInfoSet Win32SetupServices::presentDevices() {
  const HDEVINFO set = SetupDiGetClassDevsExW(nullptr, nullptr, nullptr,
                                              DIGCF_ALLCLASSES | DIGCF_PRESENT, nullptr, nullptr,
                                              nullptr);
  if (set == INVALID_HANDLE_VALUE) return failed(), 0;
  return reinterpret_cast<DeviceInfoSet>(set);
}

bool Win32SetupServices::enumDeviceInfo(DeviceInfoSet set, std::uint32_t index,
                                        DeviceInfoData& out) {
  SP_DEVINFO_DATA d{};
  d.cbSize = sizeof d;
  if (!SetupDiEnumDeviceInfo(setOf(set), index, &d)) return failed();
  out = fromDevInfo(d);
  return true;
}

bool Win32SetupServices::deviceProperty(DeviceInfoSet set, const DeviceInfoData& device,
                                        DeviceProperty property, std::uint32_t bufferBytes,
                                        std::vector<std::string>& out) {
  SP_DEVINFO_DATA d;
  if (!memberOf(setOf(set), device.devInst, d)) return failed();
  std::vector<wchar_t> buffer(bufferBytes / sizeof(wchar_t) + 1);
  DWORD type = 0;
  if (!SetupDiGetDeviceRegistryPropertyW(setOf(set), &d, static_cast<DWORD>(property), &type,
                                         reinterpret_cast<BYTE*>(buffer.data()), bufferBytes,
                                         nullptr)) {
    return failed();
  }
  out = textsOf(buffer.data(), bufferBytes / sizeof(wchar_t));
  return true;
}

void Win32SetupServices::destroyDeviceInfoList(DeviceInfoSet set) {
  SetupDiDestroyDeviceInfoList(setOf(set));
}

bool Win32SetupServices::deviceInfoListMachine(DeviceInfoSet set, MachineHandle& machine) {
  SP_DEVINFO_LIST_DETAIL_DATA_W detail{};
  detail.cbSize = sizeof detail;
  if (!SetupDiGetDeviceInfoListDetailW(setOf(set), &detail)) return failed();
  machine = reinterpret_cast<MachineHandle>(detail.RemoteMachineHandle);
  return true;
}

bool Win32SetupServices::devNodeStatus(DeviceInstance device, MachineHandle machine,
                                       std::uint32_t& status, std::uint32_t& problem) {
  ULONG s = 0, p = 0;
  const CONFIGRET r =
      CM_Get_DevNode_Status_Ex(&s, &p, device, 0, reinterpret_cast<HMACHINE>(machine));
  if (r != CR_SUCCESS) return false;
  status = s;
  problem = p;
  return true;
}

bool Win32SetupServices::infClass(const std::string& infPath, Guid& classGuid,
                                  std::string& className) {
  GUID guid{};
  wchar_t name[MAX_CLASS_NAME_LEN] = {};
  if (!SetupDiGetINFClassW(toUtf16(infPath).c_str(), &guid, name, MAX_CLASS_NAME_LEN, nullptr)) {
    return failed();
  }
  classGuid = fromGuid(guid);
  className = toUtf8(name);
  return true;
}

DeviceInfoSet Win32SetupServices::createDeviceInfoList(const Guid& classGuid) {
  const GUID guid = toGuid(classGuid);
  const HDEVINFO set = SetupDiCreateDeviceInfoList(&guid, nullptr);
  if (set == INVALID_HANDLE_VALUE) return failed(), 0;
  return reinterpret_cast<DeviceInfoSet>(set);
}

bool Win32SetupServices::createDeviceInfo(DeviceInfoSet set, const std::string& className,
                                          const Guid& classGuid, DeviceInfoData& out) {
  const GUID guid = toGuid(classGuid);
  SP_DEVINFO_DATA d{};
  d.cbSize = sizeof d;
  if (!SetupDiCreateDeviceInfoW(setOf(set), toUtf16(className).c_str(), &guid, nullptr, nullptr,
                                DICD_GENERATE_ID, &d)) {
    return failed();
  }
  out = fromDevInfo(d);
  return true;
}

bool Win32SetupServices::setHardwareIds(DeviceInfoSet set, const DeviceInfoData& device,
                                        const std::vector<std::string>& hardwareIds) {
  SP_DEVINFO_DATA d;
  if (!memberOf(setOf(set), device.devInst, d)) return failed();
  std::wstring list;
  for (const std::string& id : hardwareIds) list += toUtf16(id) + L'\0';
  list += L'\0';
  return SetupDiSetDeviceRegistryPropertyW(setOf(set), &d, SPDRP_HARDWAREID,
                                           reinterpret_cast<const BYTE*>(list.data()),
                                           static_cast<DWORD>(list.size() * sizeof(wchar_t))) ||
         failed();
}

bool Win32SetupServices::registerDevice(DeviceInfoSet set, const DeviceInfoData& device) {
  SP_DEVINFO_DATA d;
  if (!memberOf(setOf(set), device.devInst, d)) return failed();
  return SetupDiCallClassInstaller(DIF_REGISTERDEVICE, setOf(set), &d) || failed();
}

void Win32SetupServices::promptReboot() { SetupPromptReboot(nullptr, nullptr, FALSE); }

LibraryHandle Win32SetupServices::loadSystemLibrary(const std::string& name) {
  const HMODULE library =
      LoadLibraryExW(toUtf16(name).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!library) return failed(), 0;
  return reinterpret_cast<LibraryHandle>(library);
}

UpdateDriverEntry Win32SetupServices::findUpdateDriverEntry(LibraryHandle library,
                                                           const std::string& name) {
  const auto entry =
      procAddress<UpdateDriverFunction>(reinterpret_cast<HMODULE>(library), name.c_str());
  if (!entry) return failed(), UpdateDriverEntry{};
  return [this, entry](const std::string& hardwareId, const std::string& infPath,
                       std::uint32_t flags, bool& rebootRequired) {
    BOOL reboot = FALSE;
    const BOOL ok = entry(nullptr, toUtf16(hardwareId).c_str(), toUtf16(infPath).c_str(), flags,
                          &reboot);
    if (!ok) return failed();
    rebootRequired = reboot != FALSE;
    return true;
  };
}

void Win32SetupServices::freeLibrary(LibraryHandle library) {
  FreeLibrary(reinterpret_cast<HMODULE>(library));
}

void Win32SetupServices::installUsbDriver(WindowHandle window, const std::string& commandLine) {
  std::string line = commandLine;
  usb_install_np_rundll(reinterpret_cast<void*>(window), GetModuleHandleW(nullptr), line.data(), 0);
}

bool Win32SetupServices::isUserAnAdmin() { return IsUserAnAdmin() != FALSE; }

std::uint16_t Win32SetupServices::nativeProcessorArchitecture() {
  SYSTEM_INFO info{};
  GetNativeSystemInfo(&info);
  return info.wProcessorArchitecture;
}
