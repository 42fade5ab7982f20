#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/registry.h"
#include "platform/user_interface.h"
#include "platform/x11/registry_file.h"
#include "platform/x11/xdg_autostart.h"

// The registry on Linux: keys and values kept in <config>/kelvaro/registry.ini
// (see registry_file.h), rewritten whole on every change and replaced in one
// rename. The rules are the platform's: names ignore case, a key opened for
// reading cannot be written nor one opened for writing queried, text is sized
// as UTF-16 with its NUL, subkeys come in name order, only a key without
// subkeys can be deleted. The machine-wide Run key always exists, and its
// value "Kelvaro Driver" is the program's XDG autostart entry. A read-only
// file or directory refuses writes with kRegistryAccessDenied; a file that
// cannot be read is reported by error() and never overwritten. Lines of the
// file that are not settings are left out; the first write keeps the file as
// it was beside it before replacing it. Every write that fails is logged, and
// the user is told of each kind of failure once, in a message box.
class FileRegistry : public Registry {
 public:
  // `configDirectory` is the user's (userConfigDirectory()); empty, there is
  // nowhere to keep settings and error() says so. `ui` tells the user of
  // failed writes; null, they are only logged.
  FileRegistry(const std::string& configDirectory, UserInterface* ui);

  // Empty when the file was read (perhaps in part) or is not there yet; else
  // why it could not be, and every write is refused.
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

  // Makes the key and its missing parents.
  RegistryResult createKey(RegistryRoot root, const std::string& path);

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

  std::size_t openKeys() const { return open_.size(); }

 private:
  struct OpenKey {
    std::string id;
    RegistryAccess access;
  };
  static std::string fullPath(RegistryRoot root, const std::string& path);
  // Adds the key and its missing parents to `keys`.
  static void addKey(StoredKeys& keys, const std::string& fullPath);
  RegistryResult open(const std::string& id, RegistryAccess access, RegistryKey& out);
  // The key behind a handle that may be written; else null with `error` set.
  StoredKey* writableKey(RegistryKey handle, RegistryResult& error);
  bool isAutostartValue(const StoredKey& key, const std::string& name) const;
  // Writes `keys` to the file and makes them ours; on failure nothing changes.
  RegistryResult save(StoredKeys keys);
  // Puts the text of a file with lines that are not settings into a new file
  // beside it; false when none could be made.
  bool keepDamaged(std::string& copy);
  // Logs `why` a write failed, tells the user once, and returns `result`.
  RegistryResult failed(RegistryResult result, const std::string& why);
  void tell(const std::string& text);

  std::string directory_;
  std::string path_;
  std::string error_;
  std::string damage_;       // why lines were left out, until the first write
  std::string damagedText_;  // the file as it was read, until then
  UserInterface* ui_;
  std::set<std::string> told_;
  bool readProblemsLogged_ = false;
  StoredKeys keys_;
  std::map<RegistryKey, OpenKey> open_;
  RegistryKey nextHandle_ = 0x80;
  XdgAutostart autostart_;
};
