#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

// Keys and typed values in memory, with the platform's rules: paths and value
// names ignore case, a key opened for reading cannot be written nor one opened
// for writing queried, a text value is sized as UTF-16 with its NUL, subkeys
// are enumerated in name order, and only a key without subkeys can be deleted.
// Making a key makes its parents. A key can refuse write access, and its writes
// can fail. Every call is recorded.
class SimRegistry : public Registry {
 public:
  struct Value {
    RegistryType type = RegistryType::String;
    std::string data;
  };

  static constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

  // Holds the machine-wide Run key, empty.
  SimRegistry();

  RegistryResult openKey(RegistryRoot root, const std::string& path, RegistryAccess access,
                         RegistryKey& out) override;
  RegistryResult openSubKey(RegistryKey parent, const std::string& path, RegistryAccess access,
                            RegistryKey& out) override;
  void closeKey(RegistryKey key) override;
  RegistryResult enumSubKey(RegistryKey key, std::uint32_t index, std::uint32_t maxNameChars,
                            std::string& name) override;
  RegistryResult deleteKey(RegistryKey parent, const std::string& path) override;
  RegistryResult setDword(RegistryKey key, const std::string& name, std::uint32_t value) override;
  RegistryResult setString(RegistryKey key, const std::string& name,
                           const std::string& text) override;
  RegistryResult deleteValue(RegistryKey key, const std::string& name) override;
  RegistryResult queryValue(RegistryKey key, const std::string& name, std::uint32_t bufferBytes,
                            RegistryType& type, std::string& data) override;

  void createKey(RegistryRoot root, const std::string& path);
  bool keyExists(RegistryRoot root, const std::string& path) const;
  // The names of the key's direct subkeys, in enumeration order.
  std::vector<std::string> subKeys(RegistryRoot root, const std::string& path) const;
  // Removes the key with everything below it.
  void removeKey(RegistryRoot root, const std::string& path);
  // Opening the key for writing fails with kRegistryAccessDenied.
  void denyWriteAccess(RegistryRoot root, const std::string& path);
  // Every set and delete under the key fails with `result`.
  void failWrites(RegistryRoot root, const std::string& path, RegistryResult result);
  void setValue(RegistryRoot root, const std::string& path, const std::string& name, Value v);
  std::optional<Value> value(RegistryRoot root, const std::string& path, const std::string& name);

  std::size_t openKeys() const { return open_.size(); }
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  struct Key {
    std::string name;                     // the last part of its path, as made
    std::map<std::string, Value> values;  // by lower-case name
    bool writeDenied = false;
    RegistryResult writeResult = kRegistrySuccess;
  };
  struct OpenKey {
    std::string id;
    RegistryAccess access;
  };
  static std::string keyId(RegistryRoot root, const std::string& path);
  // The key and its missing parents.
  Key& makeKey(const std::string& rootId, const std::string& path);
  RegistryResult open(const std::string& id, RegistryAccess access, RegistryKey& out);
  std::vector<const Key*> children(const std::string& id) const;
  Key* key(RegistryKey handle, OpenKey** open = nullptr);
  // The key behind a handle opened for writing; else null with `error` set.
  Key* writableKey(RegistryKey handle, RegistryResult& error);

  std::map<std::string, Key> keys_;  // by keyId
  std::map<RegistryKey, OpenKey> open_;
  RegistryKey nextHandle_ = 0x80;
  std::vector<std::string> calls_;
};
