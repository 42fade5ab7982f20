#pragma once

#include "platform/registry.h"

// The registry through the wide-character calls (RegOpenKeyExW ...
// RegDeleteKeyW); names and texts are UTF-16 at the call.
class Win32Registry : public Registry {
 public:
  RegistryResult openKey(RegistryRoot root, const std::string& path, RegistryAccess access,
                         RegistryKey& out) override;
  RegistryResult openSubKey(RegistryKey parent, const std::string& path, RegistryAccess access,
                            RegistryKey& out) override;
  void closeKey(RegistryKey key) override;
  RegistryResult enumSubKey(RegistryKey key, std::uint32_t index, std::uint32_t maxNameChars,
                            std::string& name) override;
  RegistryResult deleteKey(RegistryKey parent, const std::string& path) override;
  RegistryResult setString(RegistryKey key, const std::string& name,
                           const std::string& text) override;
  RegistryResult setDword(RegistryKey key, const std::string& name, std::uint32_t value) override;
  RegistryResult deleteValue(RegistryKey key, const std::string& name) override;
  RegistryResult queryValue(RegistryKey key, const std::string& name, std::uint32_t bufferBytes,
                            RegistryType& type, std::string& data) override;
};
