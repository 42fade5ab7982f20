#include "platform/x11/file_registry.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/utf16_length.h"
#include "platform/x11/own_files.h"
#include "settings/autostart.h"

namespace {

constexpr const char* kFolder = "/kelvaro";
constexpr const char* kFileName = "/registry.ini";
constexpr const char* kMachineRoot = "HKEY_LOCAL_MACHINE";
constexpr const char* kUserRoot = "HKEY_CURRENT_USER";
// The platform's code for a write that did not reach the disk.
constexpr RegistryResult kRegistryWriteFault = 29;

std::uint32_t storedBytes(const StoredValue& v) {
  const bool text = v.type == RegistryType::String || v.type == RegistryType::ExpandString;
  return static_cast<std::uint32_t>(text ? (Utf16Length(v.data) + 1) * 2 : v.data.size());
}

// The key's name: the last part of its path.
std::string leafOf(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

std::vector<const StoredKey*> children(const StoredKeys& keys, const std::string& id) {
  std::vector<const StoredKey*> out;
  const std::string prefix = id + "\\";
  for (auto it = keys.lower_bound(prefix); it != keys.end() && it->first.starts_with(prefix); ++it) {
    if (it->first.find('\\', prefix.size()) == std::string::npos) out.push_back(&it->second);
  }
  return out;
}

}  // namespace

FileRegistry::FileRegistry(const std::string& configDirectory)
    : directory_(configDirectory + kFolder),
      path_(directory_ + kFileName),
      autostart_(configDirectory) {
  if (configDirectory.empty()) {
    error_ = "there is no config directory for the settings: neither XDG_CONFIG_HOME nor HOME is set";
    addKey(keys_, fullPath(RegistryRoot::LocalMachine, kRunKey));
    return;
  }
  std::string text;
  const int readError = readOwnFile(path_, text);
  if (readError != 0 && readError != ENOENT) {
    error_ = "cannot read the settings file " + path_ + ": " + std::strerror(readError);
  } else if (readError == 0 && !parseRegistryFile(text, keys_, error_)) {
    error_ = "the settings file " + path_ + " is damaged (" + error_ + "); it is left as it is";
    keys_.clear();
  }
  // A file written by hand may leave out a key's parents.
  std::vector<std::string> paths;
  for (const auto& [id, key] : keys_) paths.push_back(key.path);
  for (const std::string& p : paths) addKey(keys_, p);
  addKey(keys_, fullPath(RegistryRoot::LocalMachine, kRunKey));
}

std::string FileRegistry::fullPath(RegistryRoot root, const std::string& path) {
  const std::string rootName = root == RegistryRoot::LocalMachine ? kMachineRoot : kUserRoot;
  return path.empty() ? rootName : rootName + "\\" + path;
}

void FileRegistry::addKey(StoredKeys& keys, const std::string& fullPath) {
  for (std::size_t end = fullPath.find('\\'); ; end = fullPath.find('\\', end + 1)) {
    const std::string part = fullPath.substr(0, end);
    StoredKey& key = keys[lowerAscii(part)];
    if (key.path.empty()) key.path = part;
    if (end == std::string::npos) return;
  }
}

RegistryResult FileRegistry::save(StoredKeys keys) {
  if (!error_.empty() || !markedWritable(path_)) return kRegistryAccessDenied;
  int error = makeDirectories(directory_);
  if (error == 0) error = replaceOwnFile(path_, formatRegistryFile(keys));
  if (error == EACCES || error == EPERM || error == EROFS || error == ELOOP) return kRegistryAccessDenied;
  if (error != 0) return kRegistryWriteFault;
  keys_ = std::move(keys);
  return kRegistrySuccess;
}

RegistryResult FileRegistry::createKey(RegistryRoot root, const std::string& path) {
  StoredKeys keys = keys_;
  addKey(keys, fullPath(root, path));
  return keys.size() == keys_.size() ? kRegistrySuccess : save(std::move(keys));
}

RegistryResult FileRegistry::open(const std::string& id, RegistryAccess access, RegistryKey& out) {
  if (!keys_.contains(id)) return kRegistryNotFound;
  out = nextHandle_++;
  open_[out] = {id, access};
  return kRegistrySuccess;
}

RegistryResult FileRegistry::openKey(RegistryRoot root, const std::string& path,
                                     RegistryAccess access, RegistryKey& out) {
  return open(lowerAscii(fullPath(root, path)), access, out);
}

RegistryResult FileRegistry::openSubKey(RegistryKey parent, const std::string& path,
                                        RegistryAccess access, RegistryKey& out) {
  const auto p = open_.find(parent);
  if (p == open_.end()) return kRegistryNotFound;
  return open(p->second.id + "\\" + lowerAscii(path), access, out);
}

void FileRegistry::closeKey(RegistryKey key) { open_.erase(key); }

RegistryResult FileRegistry::enumSubKey(RegistryKey key, std::uint32_t index,
                                        std::uint32_t maxNameChars, std::string& name) {
  const auto it = open_.find(key);
  if (it == open_.end() || !keys_.contains(it->second.id)) return kRegistryNotFound;
  const std::vector<const StoredKey*> subKeys = children(keys_, it->second.id);
  if (index >= subKeys.size()) return kRegistryNoMoreItems;
  const std::string leaf = leafOf(subKeys[index]->path);
  if (Utf16Length(leaf) > maxNameChars) return kRegistryMoreData;
  name = leaf;
  return kRegistrySuccess;
}

RegistryResult FileRegistry::deleteKey(RegistryKey parent, const std::string& path) {
  const auto p = open_.find(parent);
  if (p == open_.end()) return kRegistryNotFound;
  const std::string id = p->second.id + "\\" + lowerAscii(path);
  if (!keys_.contains(id)) return kRegistryNotFound;
  if (!children(keys_, id).empty()) return kRegistryAccessDenied;
  if (id == lowerAscii(fullPath(RegistryRoot::LocalMachine, kRunKey))) return kRegistryAccessDenied;
  StoredKeys keys = keys_;
  keys.erase(id);
  return save(std::move(keys));
}

StoredKey* FileRegistry::writableKey(RegistryKey handle, RegistryResult& error) {
  const auto it = open_.find(handle);
  const auto key = it == open_.end() ? keys_.end() : keys_.find(it->second.id);
  error = key == keys_.end()                           ? kRegistryNotFound
          : it->second.access == RegistryAccess::Read ? kRegistryAccessDenied
                                                      : kRegistrySuccess;
  return error == kRegistrySuccess ? &key->second : nullptr;
}

bool FileRegistry::isAutostartValue(const StoredKey& key, const std::string& name) const {
  return lowerAscii(key.path) == lowerAscii(fullPath(RegistryRoot::LocalMachine, kRunKey)) &&
         lowerAscii(name) == lowerAscii(kRunValueName);
}

RegistryResult FileRegistry::setString(RegistryKey handle, const std::string& name,
                                       const std::string& text) {
  RegistryResult error = kRegistrySuccess;
  const StoredKey* key = writableKey(handle, error);
  if (!key) return error;
  if (isAutostartValue(*key, name)) return autostart_.write(text);
  StoredKeys keys = keys_;
  StoredValue& v = keys[lowerAscii(key->path)].values[lowerAscii(name)];
  if (v.name.empty()) v.name = name;
  v.type = RegistryType::String;
  v.data = text;
  return save(std::move(keys));
}

RegistryResult FileRegistry::setDword(RegistryKey handle, const std::string& name,
                                      std::uint32_t value) {
  RegistryResult error = kRegistrySuccess;
  const StoredKey* key = writableKey(handle, error);
  if (!key) return error;
  // The autostart entry holds a command line, nothing else.
  if (isAutostartValue(*key, name)) return kRegistryAccessDenied;
  StoredKeys keys = keys_;
  StoredValue& v = keys[lowerAscii(key->path)].values[lowerAscii(name)];
  if (v.name.empty()) v.name = name;
  v.type = RegistryType::Dword;
  v.data.assign(4, '\0');
  for (int i = 0; i < 4; ++i) v.data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return save(std::move(keys));
}

RegistryResult FileRegistry::deleteValue(RegistryKey handle, const std::string& name) {
  RegistryResult error = kRegistrySuccess;
  const StoredKey* key = writableKey(handle, error);
  if (!key) return error;
  if (isAutostartValue(*key, name)) return autostart_.remove();
  if (!key->values.contains(lowerAscii(name))) return kRegistryNotFound;
  StoredKeys keys = keys_;
  keys[lowerAscii(key->path)].values.erase(lowerAscii(name));
  return save(std::move(keys));
}

RegistryResult FileRegistry::queryValue(RegistryKey handle, const std::string& name,
                                        std::uint32_t bufferBytes, RegistryType& type,
                                        std::string& data) {
  const auto it = open_.find(handle);
  const auto key = it == open_.end() ? keys_.end() : keys_.find(it->second.id);
  if (key == keys_.end()) return kRegistryNotFound;
  if (it->second.access == RegistryAccess::Write) return kRegistryAccessDenied;
  StoredValue v;
  if (isAutostartValue(key->second, name)) {
    if (const RegistryResult r = autostart_.read(v.data)) return r;
  } else {
    const auto found = key->second.values.find(lowerAscii(name));
    if (found == key->second.values.end()) return kRegistryNotFound;
    v = found->second;
  }
  type = v.type;
  if (storedBytes(v) > bufferBytes) return kRegistryMoreData;
  data = v.data;
  return kRegistrySuccess;
}
