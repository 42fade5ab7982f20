/*
 * Keeps the registry as a map from lowercased full key paths to keys, loaded once from the
 * settings file and written back whole. Every change copies keys_, edits the copy and hands it to
 * save(), which makes the copy current only once the file was replaced; a failed write therefore
 * leaves memory as it was. Handles are integers that map to a key id and an access; they do not
 * keep a key alive, so a deleted key's handle then reports not found. The Run key's autostart
 * value goes to XdgAutostart instead of the map.
 */
#include "platform/x11/file_registry.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/utf16_length.h"
#include "log/log.h"
#include "platform/x11/own_files.h"
#include "settings/autostart.h"

namespace {

constexpr const char* kFolder = "/kelvaro";
constexpr const char* kFileName = "/registry.ini";
constexpr const char* kMachineRoot = "HKEY_LOCAL_MACHINE";
constexpr const char* kUserRoot = "HKEY_CURRENT_USER";
// The platform's code for a write that did not reach the disk.
constexpr RegistryResult kRegistryWriteFault = 29;
constexpr const char* kName = "FileRegistry";
// Where the text of a damaged settings file goes: registry.ini.damaged, then
// registry.ini.damaged.2 and on.
constexpr const char* kDamagedSuffix = ".damaged";
constexpr int kDamagedCopies = 99;

// Sizes follow the platform's rule: text counts UTF-16 units plus the NUL at two bytes each, so
// "abc" needs 8. Other types count their raw bytes, 4 for a DWORD.
std::uint32_t storedBytes(const StoredValue& v) {
  const bool text = v.type == RegistryType::String || v.type == RegistryType::ExpandString;
  return static_cast<std::uint32_t>(text ? (Utf16Length(v.data) + 1) * 2 : v.data.size());
}

// The key's name: the last part of its path.
std::string leafOf(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

std::vector<const StoredKey*> children(const StoredKeys& keys, const std::string& id) {
  std::vector<const StoredKey*> out;
  const std::string prefix = id + "\\";
  // The map is sorted, so all descendants sit together from lower_bound(prefix) on. Only those
  // with no further backslash are direct children, and they come in id order.
  for (auto it = keys.lower_bound(prefix); it != keys.end() && it->first.starts_with(prefix); ++it) {
    if (it->first.find('\\', prefix.size()) == std::string::npos) out.push_back(&it->second);
  }
  return out;
}

}  // namespace

FileRegistry::FileRegistry(const std::string& configDirectory, UserInterface* ui)
    : directory_(configDirectory + kFolder),
      path_(directory_ + kFileName),
      ui_(ui),
      autostart_(configDirectory) {
  // Without a directory nothing is read and error_ refuses every save, but the Run key still
  // exists so the autostart value stays reachable.
  if (configDirectory.empty()) {
    error_ = "there is no config directory for the settings: neither XDG_CONFIG_HOME nor HOME is set";
    addKey(keys_, fullPath(RegistryRoot::LocalMachine, kRunKey));
    return;
  }
  std::string text;
  const int readError = readOwnFile(path_, text);
  std::string why;
  // A missing file is not an error: the registry starts empty. After a parse failure the text is
  // held so the first save can copy it aside.
  if (readError != 0 && readError != ENOENT) {
    error_ = "cannot read the settings file " + path_ + ": " + ownFileError(readError);
  } else if (readError == 0 && !parseRegistryFile(text, keys_, why)) {
    damage_ = "the settings file " + path_ + " has lines that are not settings (" + why + ")";
    damagedText_ = std::move(text);
  }
  // A file written by hand may leave out a key's parents.
  std::vector<std::string> paths;
  // The paths are collected first so the loop does not walk the entries that addKey inserts.
  for (const auto& [id, key] : keys_) paths.push_back(key.path);
  for (const std::string& p : paths) addKey(keys_, p);
  addKey(keys_, fullPath(RegistryRoot::LocalMachine, kRunKey));
}

std::string FileRegistry::fullPath(RegistryRoot root, const std::string& path) {
  const std::string rootName = root == RegistryRoot::LocalMachine ? kMachineRoot : kUserRoot;
  return path.empty() ? rootName : rootName + "\\" + path;
}

void FileRegistry::addKey(StoredKeys& keys, const std::string& fullPath) {
  // Visits each prefix that ends at a backslash, then the whole path. "A\B\C" adds a, a\b and
  // a\b\c; a key that already exists keeps its stored casing.
  for (std::size_t end = fullPath.find('\\'); ; end = fullPath.find('\\', end + 1)) {
    const std::string part = fullPath.substr(0, end);
    StoredKey& key = keys[lowerAscii(part)];
    if (key.path.empty()) key.path = part;
    if (end == std::string::npos) return;
  }
}

RegistryResult FileRegistry::save(StoredKeys keys) {
  // A file that could not be read is never replaced, so its settings are not lost.
  if (!error_.empty()) return failed(kRegistryAccessDenied, error_ + "; it is left as it is");
  if (!markedWritable(path_)) {
    return failed(kRegistryAccessDenied, "the settings file " + path_ + " is marked read-only");
  }
  int error = makeDirectories(directory_);
  std::string copy;
  // The damaged text must be kept before the file is replaced; when no copy can be made, nothing
  // is written.
  if (error == 0 && !damagedText_.empty() && !keepDamaged(copy)) {
    return failed(kRegistryWriteFault, damage_ + ", and no copy of it could be kept beside it");
  }
  if (error == 0) error = replaceOwnFile(path_, formatRegistryFile(keys));
  if (error != 0) {
    // These errno values mean the system refused the write, which is reported as access denied;
    // any other error is a write fault.
    const bool refused = error == EACCES || error == EPERM || error == EROFS || error == ELOOP;
    return failed(refused ? kRegistryAccessDenied : kRegistryWriteFault,
                  "cannot write the settings file " + path_ + ": " + ownFileError(error));
  }
  keys_ = std::move(keys);
  // The damage is reported only by a save that kept a copy, and only after the write succeeded.
  if (!copy.empty()) {
    LogWarning("%s:%s: left out; the file as it was is kept in %s.\n", kName, damage_.c_str(), copy.c_str());
    tell("设置文件中有不能读取的内容, 已略去. 原来的文件保存在:\n" + copy + "\n\n" + damage_);
    damage_.clear();
  }
  return kRegistrySuccess;
}

bool FileRegistry::keepDamaged(std::string& copy) {
  // Tries .damaged, .damaged.2 and so on up to .damaged.99. Only a name that already exists moves
  // on to the next one; any other error stops at once.
  for (int n = 1; n <= kDamagedCopies; ++n) {
    copy = path_ + kDamagedSuffix;
    if (n > 1) copy += '.' + std::to_string(n);
    const int error = createOwnFile(copy, damagedText_);
    if (error == 0) {
      damagedText_.clear();
      return true;
    }
    if (error != EEXIST) break;
  }
  copy.clear();
  return false;
}

RegistryResult FileRegistry::failed(RegistryResult result, const std::string& why) {
  LogError("%s:%s.\n", kName, why.c_str());
  tell("设置没有保存.\n\n" + why);
  return result;
}

void FileRegistry::tell(const std::string& text) {
  // told_ keeps each message's text, so the same failure shows its box once per object, while the
  // log still gets every failure.
  if (ui_ && told_.insert(text).second) ui_->messageBox(0, text, "警告", MessageBoxKind::Ok);
}

RegistryResult FileRegistry::createKey(RegistryRoot root, const std::string& path) {
  StoredKeys keys = keys_;
  addKey(keys, fullPath(root, path));
  // An unchanged size means the key and all its parents already existed, so nothing is written.
  return keys.size() == keys_.size() ? kRegistrySuccess : save(std::move(keys));
}

RegistryResult FileRegistry::open(const std::string& id, RegistryAccess access, RegistryKey& out) {
  // Said at the first use rather than when made: the log is not open then.
  if (!readProblemsLogged_) {
    readProblemsLogged_ = true;
    if (!error_.empty()) LogError("%s:%s; no setting is read from it.\n", kName, error_.c_str());
    if (!damage_.empty()) LogWarning("%s:%s: they are left out.\n", kName, damage_.c_str());
  }
  if (!keys_.contains(id)) return kRegistryNotFound;
  // Handles start at 0x80 and grow by one per open. Opening checks only that the key exists, not
  // the access asked for.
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
  // A handle can outlive its key after deleteKey, hence the second check.
  if (it == open_.end() || !keys_.contains(it->second.id)) return kRegistryNotFound;
  const std::vector<const StoredKey*> subKeys = children(keys_, it->second.id);
  if (index >= subKeys.size()) return kRegistryNoMoreItems;
  const std::string leaf = leafOf(subKeys[index]->path);
  // The name is compared in UTF-16 units; a name that does not fit returns more-data and leaves
  // `name` untouched.
  if (Utf16Length(leaf) > maxNameChars) return kRegistryMoreData;
  name = leaf;
  return kRegistrySuccess;
}

RegistryResult FileRegistry::deleteKey(RegistryKey parent, const std::string& path) {
  const auto p = open_.find(parent);
  if (p == open_.end()) return kRegistryNotFound;
  const std::string id = p->second.id + "\\" + lowerAscii(path);
  if (!keys_.contains(id)) return kRegistryNotFound;
  // Only a key without children may be deleted, and never the Run key, which must always exist for
  // the autostart value.
  if (!children(keys_, id).empty()) return kRegistryAccessDenied;
  if (id == lowerAscii(fullPath(RegistryRoot::LocalMachine, kRunKey))) return kRegistryAccessDenied;
  StoredKeys keys = keys_;
  keys.erase(id);
  return save(std::move(keys));
}

StoredKey* FileRegistry::writableKey(RegistryKey handle, RegistryResult& error) {
  const auto it = open_.find(handle);
  const auto key = it == open_.end() ? keys_.end() : keys_.find(it->second.id);
  // A missing handle and a deleted key both give not found; a handle opened for reading gives
  // access denied.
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
  if (isAutostartValue(*key, name)) {
    // The autostart value goes to XdgAutostart instead of the settings file; only its failures are
    // logged and shown to the user.
    const RegistryResult r = autostart_.write(text);
    return r == kRegistrySuccess ? r : failed(r, autostart_.error());
  }
  StoredKeys keys = keys_;
  StoredValue& v = keys[lowerAscii(key->path)].values[lowerAscii(name)];
  // A new value takes the caller's spelling of its name; an existing value keeps its stored
  // spelling.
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
  // Stored little-endian: 0x01020304 becomes the bytes 04 03 02 01.
  for (int i = 0; i < 4; ++i) v.data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return save(std::move(keys));
}

RegistryResult FileRegistry::deleteValue(RegistryKey handle, const std::string& name) {
  RegistryResult error = kRegistrySuccess;
  const StoredKey* key = writableKey(handle, error);
  if (!key) return error;
  if (isAutostartValue(*key, name)) {
    const RegistryResult r = autostart_.remove();
    // Not found from the autostart entry is returned as is, without a log line or a message.
    return r == kRegistrySuccess || r == kRegistryNotFound ? r : failed(r, autostart_.error());
  }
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
    // A nonzero result from the autostart read is returned at once; its error text is logged only
    // when there is one.
    if (const RegistryResult r = autostart_.read(v.data)) {
      if (!autostart_.error().empty()) LogError("%s:%s.\n", kName, autostart_.error().c_str());
      return r;
    }
  } else {
    const auto found = key->second.values.find(lowerAscii(name));
    if (found == key->second.values.end()) return kRegistryNotFound;
    v = found->second;
  }
  type = v.type;
  // The type is set even when the buffer is too small, so a caller that gets more-data still
  // learns it; `data` is left untouched.
  if (storedBytes(v) > bufferBytes) return kRegistryMoreData;
  data = v.data;
  return kRegistrySuccess;
}
