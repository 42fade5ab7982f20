/*
 * Keeps every key in one ordered map under a lower-cased id such as "hklm\software\x".
 * Case-insensitive lookup is then a single find, and a key's descendants sort straight after it.
 * Each handle maps to an OpenKey that holds the id and the access it was opened with. A handle
 * therefore outlives its key's deletion and simply finds nothing afterwards. Every interface call
 * appends a text line to calls_ before it checks anything. The test helpers (createKey, setValue,
 * denyWriteAccess, failWrites) bypass handles and create missing parents through makeKey.
 */
#include "platform/sim/sim_registry.h"

#include <algorithm>
#include <cctype>

#include "common/utf16_length.h"

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Text is sized as UTF-16 code units plus a terminating NUL, two bytes each, so "abc" gives
// (3+1)*2 = 8. Any other type counts its raw bytes, so a Dword written by setDword counts 4.
std::uint32_t storedBytes(const SimRegistry::Value& v) {
  const bool text = v.type == RegistryType::String || v.type == RegistryType::ExpandString;
  const std::size_t bytes = text ? (Utf16Length(v.data) + 1) * 2 : v.data.size();
  return static_cast<std::uint32_t>(bytes);
}

// Names the access for the calls_ record; "?" appears only for a value outside the three
// enumerators.
const char* accessName(RegistryAccess a) {
  switch (a) {
    case RegistryAccess::Read:
      return "read";
    case RegistryAccess::Write:
      return "write";
    case RegistryAccess::AllAccess:
      return "all";
  }
  return "?";
}

}  // namespace

// Creates the Run key and all its parents under the local machine root, so openKey on it succeeds
// with no test setup.
SimRegistry::SimRegistry() { createKey(RegistryRoot::LocalMachine, kRunKey); }

// "Software\X" under the current user becomes "hkcu\software\x". An empty path gives just the root
// prefix with its trailing backslash, which is the rootId that makeKey expects.
std::string SimRegistry::keyId(RegistryRoot root, const std::string& path) {
  return (root == RegistryRoot::LocalMachine ? "hklm\\" : "hkcu\\") + lower(path);
}

// Walks the path one backslash-separated part at a time, and operator[] creates each missing
// ancestor along the way. The first spelling of a part becomes the key's name, and a later call
// with different case does not rename it. Example: rootId "hklm\" and path "A\B" produce "hklm\a"
// and then "hklm\a\b".
SimRegistry::Key& SimRegistry::makeKey(const std::string& rootId, const std::string& path) {
  std::string id = rootId;
  Key* k = nullptr;
  std::size_t from = 0;
  while (from <= path.size()) {
    const std::size_t end = std::min(path.find('\\', from), path.size());
    const std::string part = path.substr(from, end - from);
    // The root prefix already ends in a backslash, so only the parts after the first need a
    // separator.
    if (id != rootId) id += '\\';
    id += lower(part);
    k = &keys_[id];
    if (k->name.empty()) k->name = part;
    from = end + 1;
  }
  return *k;
}

// Only ids with no further backslash after the prefix are direct children. Because the map is
// ordered, the result follows lower-cased id order, which is the order enumSubKey indexes.
std::vector<const SimRegistry::Key*> SimRegistry::children(const std::string& id) const {
  std::vector<const Key*> out;
  const std::string prefix = id + "\\";
  for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->first.starts_with(prefix); ++it) {
    if (it->first.find('\\', prefix.size()) == std::string::npos) out.push_back(&it->second);
  }
  return out;
}

// *open is set as soon as the handle is found, even if its key has since been deleted or removed;
// in that case the result is null.
SimRegistry::Key* SimRegistry::key(RegistryKey handle, OpenKey** open) {
  auto it = open_.find(handle);
  if (it == open_.end()) return nullptr;
  if (open) *open = &it->second;
  auto k = keys_.find(it->second.id);
  return k == keys_.end() ? nullptr : &k->second;
}

// Checks run in this order: a missing key gives kRegistryNotFound, a handle opened for Read gives
// kRegistryAccessDenied, and otherwise the result is the key's writeResult, which failWrites may
// have set to any code.
SimRegistry::Key* SimRegistry::writableKey(RegistryKey handle, RegistryResult& error) {
  OpenKey* open = nullptr;
  Key* k = key(handle, &open);
  error = !k                                     ? kRegistryNotFound
          : open->access == RegistryAccess::Read ? kRegistryAccessDenied
                                                 : k->writeResult;
  return error == kRegistrySuccess ? k : nullptr;
}

RegistryResult SimRegistry::openKey(RegistryRoot root, const std::string& path,
                                    RegistryAccess access, RegistryKey& out) {
  calls_.push_back("openKey " + keyId(root, path) + " " + accessName(access));
  return open(keyId(root, path), access, out);
}

RegistryResult SimRegistry::openSubKey(RegistryKey parent, const std::string& path,
                                       RegistryAccess access, RegistryKey& out) {
  auto p = open_.find(parent);
  // With an unknown parent the recorded id is empty, but the call is still recorded before
  // kRegistryNotFound is returned.
  const std::string id = p == open_.end() ? std::string() : p->second.id + "\\" + lower(path);
  calls_.push_back("openKey " + id + " " + accessName(access));
  if (p == open_.end()) return kRegistryNotFound;
  return open(id, access, out);
}

// writeDenied refuses only Write and AllAccess opens, so a read open of such a key still succeeds.
// Handles count up from nextHandle_ and are never reused.
RegistryResult SimRegistry::open(const std::string& id, RegistryAccess access, RegistryKey& out) {
  auto it = keys_.find(id);
  if (it == keys_.end()) return kRegistryNotFound;
  if (access != RegistryAccess::Read && it->second.writeDenied) return kRegistryAccessDenied;
  out = nextHandle_++;
  open_[out] = {it->first, access};
  return kRegistrySuccess;
}

// Closing an unknown or already closed handle does nothing, so openKeys() counts only handles that
// are still open.
void SimRegistry::closeKey(RegistryKey handle) {
  calls_.push_back("closeKey");
  open_.erase(handle);
}

// The name's UTF-16 length is compared with maxNameChars, so a name exactly maxNameChars long
// fits. A longer name returns kRegistryMoreData and leaves name untouched. No particular access is
// needed.
RegistryResult SimRegistry::enumSubKey(RegistryKey handle, std::uint32_t index,
                                       std::uint32_t maxNameChars, std::string& name) {
  calls_.push_back("enumSubKey " + std::to_string(index));
  OpenKey* open = nullptr;
  if (!key(handle, &open)) return kRegistryNotFound;
  const std::vector<const Key*> subKeys = children(open->id);
  if (index >= subKeys.size()) return kRegistryNoMoreItems;
  if (Utf16Length(subKeys[index]->name) > maxNameChars) return kRegistryMoreData;
  name = subKeys[index]->name;
  return kRegistrySuccess;
}

// The path is relative to the parent handle, and the handle's access is not checked. The delete
// fails with access denied when the target refuses writes or still has subkeys. Handles open on
// the deleted key stay in open_.
RegistryResult SimRegistry::deleteKey(RegistryKey parent, const std::string& path) {
  calls_.push_back("deleteKey " + path);
  OpenKey* open = nullptr;
  if (!key(parent, &open)) return kRegistryNotFound;
  const std::string id = open->id + "\\" + lower(path);
  auto it = keys_.find(id);
  if (it == keys_.end()) return kRegistryNotFound;
  if (it->second.writeDenied || !children(id).empty()) return kRegistryAccessDenied;
  keys_.erase(it);
  return kRegistrySuccess;
}

RegistryResult SimRegistry::setDword(RegistryKey handle, const std::string& name,
                                     std::uint32_t value) {
  calls_.push_back("setDword " + name);
  RegistryResult error = kRegistrySuccess;
  Key* k = writableKey(handle, error);
  if (!k) return error;
  std::string bytes(4, '\0');
  // Stored little-endian, so 0x01020304 becomes the bytes 04 03 02 01.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  k->values[lower(name)] = {RegistryType::Dword, bytes};
  return kRegistrySuccess;
}

RegistryResult SimRegistry::setString(RegistryKey handle, const std::string& name,
                                      const std::string& text) {
  calls_.push_back("setString " + name);
  RegistryResult error = kRegistrySuccess;
  Key* k = writableKey(handle, error);
  if (!k) return error;
  // Replaces any earlier value of that name, whatever its type.
  k->values[lower(name)] = {RegistryType::String, text};
  return kRegistrySuccess;
}

RegistryResult SimRegistry::deleteValue(RegistryKey handle, const std::string& name) {
  calls_.push_back("deleteValue " + name);
  RegistryResult error = kRegistrySuccess;
  Key* k = writableKey(handle, error);
  if (!k) return error;
  // kRegistryNotFound for a missing value comes only after the write checks have passed.
  return k->values.erase(lower(name)) ? kRegistrySuccess : kRegistryNotFound;
}

RegistryResult SimRegistry::queryValue(RegistryKey handle, const std::string& name,
                                       std::uint32_t bufferBytes, RegistryType& type,
                                       std::string& data) {
  calls_.push_back("queryValue " + name);
  OpenKey* open = nullptr;
  Key* k = key(handle, &open);
  if (!k) return kRegistryNotFound;
  // Only a Write handle is refused; Read and AllAccess handles may query.
  if (open->access == RegistryAccess::Write) return kRegistryAccessDenied;
  auto it = k->values.find(lower(name));
  if (it == k->values.end()) return kRegistryNotFound;
  type = it->second.type;
  // type is filled in even when the buffer is too small. For example, a 2-character string needs 6
  // bytes, so bufferBytes 4 returns kRegistryMoreData with type set and data untouched.
  if (storedBytes(it->second) > bufferBytes) return kRegistryMoreData;
  data = it->second.data;
  return kRegistrySuccess;
}

void SimRegistry::createKey(RegistryRoot root, const std::string& path) {
  makeKey(keyId(root, ""), path);
}

bool SimRegistry::keyExists(RegistryRoot root, const std::string& path) const {
  return keys_.count(keyId(root, path)) == 1;
}

std::vector<std::string> SimRegistry::subKeys(RegistryRoot root, const std::string& path) const {
  std::vector<std::string> out;
  for (const Key* k : children(keyId(root, path))) out.push_back(k->name);
  return out;
}

void SimRegistry::removeKey(RegistryRoot root, const std::string& path) {
  const std::string id = keyId(root, path);
  // Matching the id or the id plus a backslash keeps a sibling such as "hklm\ab" when "hklm\a" is
  // removed.
  std::erase_if(keys_, [&](const auto& k) { return k.first == id || k.first.starts_with(id + "\\"); });
}

void SimRegistry::denyWriteAccess(RegistryRoot root, const std::string& path) {
  // Creates the key if it is missing, so the refusal can be set up before the code under test
  // first opens it.
  makeKey(keyId(root, ""), path).writeDenied = true;
}

void SimRegistry::failWrites(RegistryRoot root, const std::string& path, RegistryResult result) {
  // Stored on this key alone and read by writableKey, so it affects setDword, setString and
  // deleteValue through handles on this key.
  makeKey(keyId(root, ""), path).writeResult = result;
}

void SimRegistry::setValue(RegistryRoot root, const std::string& path, const std::string& name,
                           Value v) {
  // Writes directly, ignoring writeDenied and writeResult, and replaces any value of that name.
  makeKey(keyId(root, ""), path).values[lower(name)] = std::move(v);
}

std::optional<SimRegistry::Value> SimRegistry::value(RegistryRoot root, const std::string& path,
                                                     const std::string& name) {
  auto k = keys_.find(keyId(root, path));
  if (k == keys_.end()) return std::nullopt;
  auto v = k->second.values.find(lower(name));
  if (v == k->second.values.end()) return std::nullopt;
  return v->second;
}
