/*
 * Removes the display adapter entries under the video registry key whose Video subkey names the
 * Veldspan service. RegClean enumerates the key's subkeys and tests each one with namesOurService.
 * A matching entry is deleted directly; if that fails, RegDelnodeRecurse empties the key depth
 * first and then deletes it. Every key opened here is closed through ScopedRegistryKey.
 */
#include <string>

#include "install/driver_installer.h"
#include "install/text_compare.h"
#include "log/log.h"
#include "platform/platform.h"
#include "platform/scoped_registry_key.h"

namespace {

// Enumeration limit in characters; a longer name yields kRegistryMoreData.
constexpr std::uint32_t kMaxKeyNameChars = 63;
constexpr std::uint32_t kMaxPathChars = 520;
constexpr std::uint32_t kServiceBytes = 256;
constexpr const char* kServiceName = "Veldspan";

std::uint32_t lastError() { return platform().setup->lastError(); }

// Whether the entry's "Video" subkey names our display driver as its service.
bool namesOurService(RegistryKey videoKey, const std::string& entry) {
  Registry& registry = *platform().registry;
  RegistryKey handle = 0;
  const RegistryResult r = registry.openSubKey(videoKey, entry + "\\Video", RegistryAccess::Read, handle);
  // An entry without a readable Video subkey is not counted as ours and is left alone.
  if (r != kRegistrySuccess) {
    LogError("%s:RegClean Open Sub Key Failed: %x, %d\n", "RegClean", lastError(), r);
    return false;
  }
  ScopedRegistryKey key(handle);
  RegistryType type = RegistryType::Binary;
  std::string service;
  // Both type and value must match: a binary value holding the same text does not count, and the
  // name is compared ignoring case.
  return registry.queryValue(key.get(), "Service", kServiceBytes, type, service) == kRegistrySuccess &&
         type == RegistryType::String && EqualsIgnoringCase(service, kServiceName);
}

}  // namespace

// The index goes on after a deletion, so the entry that moved into the
// deleted one's place waits for the next installation.
int RegClean() {
  Registry& registry = *platform().registry;
  RegistryKey handle = 0;
  const RegistryResult r = registry.openKey(RegistryRoot::LocalMachine, kVideoKey, RegistryAccess::AllAccess, handle);
  if (r != kRegistrySuccess) {
    LogError("%s:RegClean Open Root Key Failed:%x, %d\n", "RegClean", lastError(), r);
    // Returns 0 only when the video key cannot be opened with full access; otherwise it returns 1
    // whatever the deletions did.
    return 0;
  }
  ScopedRegistryKey video(handle);
  std::string entry;
  for (std::uint32_t i = 0;; ++i) {
    const RegistryResult e = registry.enumSubKey(video.get(), i, kMaxKeyNameChars, entry);
    // An oversized name is skipped and the scan goes on with the next index, rather than ending.
    if (e == kRegistryMoreData) continue;
    if (e != kRegistrySuccess) break;
    if (!namesOurService(video.get(), entry)) continue;
    std::string path = entry;
    int deleted = 1;
    // A failed direct delete falls back to the recursive one; deleted records the outcome only for
    // the log line.
    if (registry.deleteKey(video.get(), path) != kRegistrySuccess) {
      deleted = RegDelnodeRecurse(video.get(), path) ? 1 : 0;
    }
    LogInfo("RegClean %s %x %d\n", entry.c_str(), lastError(), deleted);
  }
  return 1;
}

// Builds child paths in the caller's own string by appending after a backslash, and cuts the
// string back to its given length before the final delete, so the caller's path ends unchanged. A
// key that is already gone counts as deleted.
bool RegDelnodeRecurse(RegistryKey parent, std::string& path) {
  constexpr const char* kName = "RegDelnodeRecurse";
  Registry& registry = *platform().registry;
  RegistryKey handle = 0;
  const RegistryResult r = registry.openSubKey(parent, path, RegistryAccess::Read, handle);
  if (r == kRegistryNotFound) {
    LogError("%s:Key not found.\n", kName);
    return true;
  }
  if (r != kRegistrySuccess) {
    LogError("%s:Error opening key.\n", kName);
    return false;
  }
  const std::size_t given = path.size();
  // Example: "0001" becomes "0001\" with prefix 5, and the child "Video" then makes "0001\Video";
  // a path already ending in a backslash gets none added.
  if (path.empty() || path.back() != '\\') path += '\\';
  const std::size_t prefix = path.size();
  std::string child;
  {
    // The block closes this key's read handle before the key itself is deleted below.
    ScopedRegistryKey key(handle);
    // Always asks for index 0: each deleted child moves the next one to the front, so the loop
    // ends when none is left or enumeration fails.
    while (registry.enumSubKey(key.get(), 0, kMaxPathChars, child) == kRegistrySuccess) {
      path.resize(prefix);
      path += child;
      // A child that neither delete removes stops the loop; deleting this key is still attempted
      // below, and its result is returned.
      if (registry.deleteKey(parent, path) != kRegistrySuccess && !RegDelnodeRecurse(parent, path)) break;
    }
  }
  path.resize(given);
  return registry.deleteKey(parent, path) == kRegistrySuccess;
}
