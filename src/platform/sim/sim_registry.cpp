#include "platform/sim/sim_registry.h"

#include <cctype>

#include "common/utf16_length.h"

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::uint32_t storedBytes(const SimRegistry::Value& v) {
  const bool text = v.type == RegistryType::String || v.type == RegistryType::ExpandString;
  const std::size_t bytes = text ? (Utf16Length(v.data) + 1) * 2 : v.data.size();
  return static_cast<std::uint32_t>(bytes);
}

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

SimRegistry::SimRegistry() { createKey(RegistryRoot::LocalMachine, kRunKey); }

std::string SimRegistry::keyId(RegistryRoot root, const std::string& path) {
  return (root == RegistryRoot::LocalMachine ? "hklm\\" : "hkcu\\") + lower(path);
}

SimRegistry::Key* SimRegistry::key(RegistryKey handle, OpenKey** open) {
  auto it = open_.find(handle);
  if (it == open_.end()) return nullptr;
  if (open) *open = &it->second;
  auto k = keys_.find(it->second.id);
  return k == keys_.end() ? nullptr : &k->second;
}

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
  auto it = keys_.find(keyId(root, path));
  if (it == keys_.end()) return kRegistryNotFound;
  if (access != RegistryAccess::Read && it->second.writeDenied) return kRegistryAccessDenied;
  out = nextHandle_++;
  open_[out] = {it->first, access};
  return kRegistrySuccess;
}

void SimRegistry::closeKey(RegistryKey handle) {
  calls_.push_back("closeKey");
  open_.erase(handle);
}

RegistryResult SimRegistry::setString(RegistryKey handle, const std::string& name,
                                      const std::string& text) {
  calls_.push_back("setString " + name);
  RegistryResult error = kRegistrySuccess;
  Key* k = writableKey(handle, error);
  if (!k) return error;
  k->values[lower(name)] = {RegistryType::String, text};
  return kRegistrySuccess;
}

RegistryResult SimRegistry::deleteValue(RegistryKey handle, const std::string& name) {
  calls_.push_back("deleteValue " + name);
  RegistryResult error = kRegistrySuccess;
  Key* k = writableKey(handle, error);
  if (!k) return error;
  return k->values.erase(lower(name)) ? kRegistrySuccess : kRegistryNotFound;
}

RegistryResult SimRegistry::queryValue(RegistryKey handle, const std::string& name,
                                       std::uint32_t bufferBytes, RegistryType& type,
                                       std::string& data) {
  calls_.push_back("queryValue " + name);
  OpenKey* open = nullptr;
  Key* k = key(handle, &open);
  if (!k) return kRegistryNotFound;
  if (open->access == RegistryAccess::Write) return kRegistryAccessDenied;
  auto it = k->values.find(lower(name));
  if (it == k->values.end()) return kRegistryNotFound;
  type = it->second.type;
  if (storedBytes(it->second) > bufferBytes) return kRegistryMoreData;
  data = it->second.data;
  return kRegistrySuccess;
}

void SimRegistry::createKey(RegistryRoot root, const std::string& path) {
  keys_.try_emplace(keyId(root, path));
}

void SimRegistry::removeKey(RegistryRoot root, const std::string& path) {
  keys_.erase(keyId(root, path));
}

void SimRegistry::denyWriteAccess(RegistryRoot root, const std::string& path) {
  keys_[keyId(root, path)].writeDenied = true;
}

void SimRegistry::failWrites(RegistryRoot root, const std::string& path, RegistryResult result) {
  keys_[keyId(root, path)].writeResult = result;
}

void SimRegistry::setValue(RegistryRoot root, const std::string& path, const std::string& name,
                           Value v) {
  keys_[keyId(root, path)].values[lower(name)] = std::move(v);
}

std::optional<SimRegistry::Value> SimRegistry::value(RegistryRoot root, const std::string& path,
                                                     const std::string& name) {
  auto k = keys_.find(keyId(root, path));
  if (k == keys_.end()) return std::nullopt;
  auto v = k->second.values.find(lower(name));
  if (v == k->second.values.end()) return std::nullopt;
  return v->second;
}
