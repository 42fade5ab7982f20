#include "platform/win32/win32_registry.h"

#include <windows.h>

#include <vector>

#include "platform/win32/utf16.h"

namespace {

static_assert(kRegistryNotFound == ERROR_FILE_NOT_FOUND &&
              kRegistryAccessDenied == ERROR_ACCESS_DENIED && kRegistryMoreData == ERROR_MORE_DATA &&
              kRegistryNoMoreItems == ERROR_NO_MORE_ITEMS);
static_assert(static_cast<DWORD>(RegistryType::String) == REG_SZ &&
              static_cast<DWORD>(RegistryType::ExpandString) == REG_EXPAND_SZ &&
              static_cast<DWORD>(RegistryType::Binary) == REG_BINARY &&
              static_cast<DWORD>(RegistryType::Dword) == REG_DWORD);

HKEY handleOf(RegistryKey key) { return reinterpret_cast<HKEY>(key); }

REGSAM samOf(RegistryAccess access) {
  switch (access) {
    case RegistryAccess::Read: return KEY_READ;
    case RegistryAccess::Write: return KEY_WRITE;
    case RegistryAccess::AllAccess: break;
  }
  return KEY_ALL_ACCESS;
}

RegistryResult open(HKEY parent, const std::string& path, RegistryAccess access, RegistryKey& out) {
  HKEY key = nullptr;
  const LONG result = RegOpenKeyExW(parent, toUtf16(path).c_str(), 0, samOf(access), &key);
  if (result == ERROR_SUCCESS) out = reinterpret_cast<RegistryKey>(key);
  return result;
}

// A stored text without its terminating NUL (or NULs, as some writers leave).
std::string textOf(const std::vector<BYTE>& bytes, DWORD size) {
  std::wstring_view text(reinterpret_cast<const wchar_t*>(bytes.data()), size / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.remove_suffix(1);
  return toUtf8(text);
}

}  // namespace

RegistryResult Win32Registry::openKey(RegistryRoot root, const std::string& path,
                                      RegistryAccess access, RegistryKey& out) {
  const HKEY parent = root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  return open(parent, path, access, out);
}

RegistryResult Win32Registry::openSubKey(RegistryKey parent, const std::string& path,
                                         RegistryAccess access, RegistryKey& out) {
  return open(handleOf(parent), path, access, out);
}

void Win32Registry::closeKey(RegistryKey key) { RegCloseKey(handleOf(key)); }

RegistryResult Win32Registry::enumSubKey(RegistryKey key, std::uint32_t index,
                                         std::uint32_t maxNameChars, std::string& name) {
  std::vector<wchar_t> buffer(maxNameChars + 1);
  DWORD chars = maxNameChars + 1;
  const LONG result = RegEnumKeyExW(handleOf(key), index, buffer.data(), &chars, nullptr, nullptr,
                                    nullptr, nullptr);
  if (result == ERROR_SUCCESS) name = toUtf8(std::wstring_view(buffer.data(), chars));
  return result;
}

RegistryResult Win32Registry::deleteKey(RegistryKey parent, const std::string& path) {
  return RegDeleteKeyW(handleOf(parent), toUtf16(path).c_str());
}

RegistryResult Win32Registry::setString(RegistryKey key, const std::string& name,
                                        const std::string& text) {
  const std::wstring wide = toUtf16(text);
  const auto bytes = static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(handleOf(key), toUtf16(name).c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(wide.c_str()), bytes);
}

RegistryResult Win32Registry::setDword(RegistryKey key, const std::string& name,
                                       std::uint32_t value) {
  const DWORD dword = value;
  return RegSetValueExW(handleOf(key), toUtf16(name).c_str(), 0, REG_DWORD,
                        reinterpret_cast<const BYTE*>(&dword), sizeof dword);
}

RegistryResult Win32Registry::deleteValue(RegistryKey key, const std::string& name) {
  return RegDeleteValueW(handleOf(key), toUtf16(name).c_str());
}

RegistryResult Win32Registry::queryValue(RegistryKey key, const std::string& name,
                                         std::uint32_t bufferBytes, RegistryType& type,
                                         std::string& data) {
  std::vector<BYTE> buffer(bufferBytes);
  DWORD size = bufferBytes;
  DWORD stored = 0;
  const LONG result = RegQueryValueExW(handleOf(key), toUtf16(name).c_str(), nullptr, &stored,
                                       buffer.data(), &size);
  if (result != ERROR_SUCCESS) return result;
  type = static_cast<RegistryType>(stored);
  const bool text = stored == REG_SZ || stored == REG_EXPAND_SZ;
  data = text ? textOf(buffer, size) : std::string(buffer.begin(), buffer.begin() + size);
  return ERROR_SUCCESS;
}
