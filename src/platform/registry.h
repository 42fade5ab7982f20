#pragma once

// The system registry: keys with typed values. Results are the platform's error
// codes: 0 success.

#include <cstdint>
#include <string>

enum class RegistryRoot { LocalMachine, CurrentUser };
enum class RegistryAccess { Read, Write, AllAccess };
enum class RegistryType : std::uint32_t { String = 1, ExpandString = 2, Binary = 3, Dword = 4 };

using RegistryKey = std::uintptr_t;  // 0 means none
using RegistryResult = std::int32_t;

inline constexpr RegistryResult kRegistrySuccess = 0;
inline constexpr RegistryResult kRegistryNotFound = 2;
inline constexpr RegistryResult kRegistryAccessDenied = 5;
inline constexpr RegistryResult kRegistryMoreData = 234;
inline constexpr RegistryResult kRegistryNoMoreItems = 259;

class Registry {
 public:
  virtual ~Registry() = default;
  // Opens an existing key; `out` is set only on success.
  virtual RegistryResult openKey(RegistryRoot root, const std::string& path, RegistryAccess access,
                                 RegistryKey& out) = 0;
  // Opens an existing key below an open one.
  virtual RegistryResult openSubKey(RegistryKey parent, const std::string& path,
                                    RegistryAccess access, RegistryKey& out) = 0;
  virtual void closeKey(RegistryKey key) = 0;
  // The name of the subkey at `index` (counting from 0, in the platform's
  // order); kRegistryNoMoreItems past the last, kRegistryMoreData when the name
  // is longer than `maxNameChars`.
  virtual RegistryResult enumSubKey(RegistryKey key, std::uint32_t index,
                                    std::uint32_t maxNameChars, std::string& name) = 0;
  // Deletes a key below an open one; it must have no subkeys.
  virtual RegistryResult deleteKey(RegistryKey parent, const std::string& path) = 0;
  // A text value, stored with its terminating NUL.
  virtual RegistryResult setString(RegistryKey key, const std::string& name,
                                   const std::string& text) = 0;
  virtual RegistryResult setDword(RegistryKey key, const std::string& name,
                                  std::uint32_t value) = 0;
  virtual RegistryResult deleteValue(RegistryKey key, const std::string& name) = 0;
  // Asks for the value into a buffer of `bufferBytes`; fills `type` and `data`
  // (the text of a text value, the raw bytes otherwise). kRegistryMoreData when
  // the value as stored (text in UTF-16 with its NUL) does not fit.
  virtual RegistryResult queryValue(RegistryKey key, const std::string& name,
                                    std::uint32_t bufferBytes, RegistryType& type,
                                    std::string& data) = 0;
};
