#include "platform/win32/win32_files.h"

#include <windows.h>

#include <vector>

#include "platform/win32/utf16.h"

namespace {

// Longest path the module name can have with the long-path prefix.
constexpr DWORD kMaxModulePath = 32768;

}  // namespace

std::string Win32Files::modulePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), size);
    if (n == 0) return {};
    if (n < size) return toUtf8(std::wstring_view(buffer.data(), n));
    if (size >= kMaxModulePath) return {};
    buffer.resize(size * 2);
  }
}

std::FILE* Win32Files::open(const std::string& path, const char* mode) {
  return _wfopen(toUtf16(path).c_str(), toUtf16(mode).c_str());
}

bool Win32Files::rename(const std::string& from, const std::string& to) {
  return MoveFileW(toUtf16(from).c_str(), toUtf16(to).c_str()) != 0;
}

bool Win32Files::remove(const std::string& path) {
  return DeleteFileW(toUtf16(path).c_str()) != 0;
}

bool Win32Files::exists(const std::string& path) {
  return GetFileAttributesW(toUtf16(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}
