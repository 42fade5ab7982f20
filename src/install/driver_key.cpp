/*
 * Finds the virtual display's driver key under the display class key and switches its mirror
 * setting off. GetDriverRegKey walks the class key's subkeys in index order and opens each for
 * reading. It compares each MatchingDeviceId string with the hardware id, ignoring case. The first
 * match is opened again for all access and handed to the caller, who closes it. DisableMirror
 * takes that key, opens its Settings subkey and writes 0 to MirrorDriver. A failed step is logged
 * and ends the call with 0 or false.
 */
#include <string>

#include "install/driver_installer.h"
#include "install/text_compare.h"
#include "log/log.h"
#include "platform/platform.h"
#include "platform/scoped_registry_key.h"

namespace {

constexpr std::uint32_t kMaxKeyNameChars = 63;
constexpr std::uint32_t kMatchingIdBytes = 256;

std::uint32_t lastError() { return platform().setup->lastError(); }

// Whether the driver key serves the virtual display.
bool matchesVirtualDisplay(RegistryKey classKey, std::uint32_t index, const std::string& name) {
  constexpr const char* kName = "GetDriverRegKey";
  Registry& registry = *platform().registry;
  RegistryKey handle = 0;
  if (registry.openSubKey(classKey, name, RegistryAccess::Read, handle) != kRegistrySuccess) {
    // The index is logged counting from 1.
    LogError("%s:Open sub key index(%d) for query failed:%s %x\n", kName, index + 1, name.c_str(), lastError());
    return false;
  }
  // From here the subkey is closed on every return.
  ScopedRegistryKey key(handle);
  LogInfo("%s:Open sub key index(%d) for query ok: %s\n", kName, index + 1, name.c_str());
  RegistryType type = RegistryType::Binary;
  std::string id;
  // A match needs a successful query of at most 256 bytes reported as a string. A value that is
  // missing, too long or of another type fails.
  return registry.queryValue(key.get(), "MatchingDeviceId", kMatchingIdBytes, type, id) == kRegistrySuccess &&
         type == RegistryType::String && EqualsIgnoringCase(id, kVirtualDisplayHardwareId);
}

}  // namespace

RegistryKey GetDriverRegKey() {
  constexpr const char* kName = "GetDriverRegKey";
  Registry& registry = *platform().registry;
  RegistryKey handle = 0;
  RegistryResult r = registry.openKey(RegistryRoot::LocalMachine, kDisplayClassKey, RegistryAccess::Read, handle);
  if (r != kRegistrySuccess) {
    LogError("%s:Open driver registry root key failed %x, %d\n", kName, lastError(), r);
    return 0;
  }
  ScopedRegistryKey classKey(handle);
  std::string name;
  bool found = false;
  // The walk stops at the first match, or at the first result that is neither success nor
  // more-data, such as the end of the subkeys.
  for (std::uint32_t i = 0; !found; ++i) {
    r = registry.enumSubKey(classKey.get(), i, kMaxKeyNameChars, name);
    // A subkey whose name needs more than 63 characters is skipped, and the walk goes on at the
    // next index.
    if (r == kRegistryMoreData) continue;
    if (r != kRegistrySuccess) break;
    // After a match, name still holds the matching subkey's name, which is opened again below.
    found = matchesVirtualDisplay(classKey.get(), i, name);
  }
  if (!found) return 0;
  LogInfo("%s:found: %s Driver\n", kName, name.c_str());
  RegistryKey driver = 0;
  // The class key itself was opened only for reading; just the matching driver key is opened for
  // all access.
  r = registry.openSubKey(classKey.get(), name, RegistryAccess::AllAccess, driver);
  if (r != kRegistrySuccess) {
    LogError("%s:Open driver registry key for write failed, %x, %d\n", kName, lastError(), r);
    return 0;
  }
  return driver;
}

bool DisableMirror() {
  constexpr const char* kName = "DisableMirror";
  // The driver key is taken over here, so it is closed on every return.
  ScopedRegistryKey driver(GetDriverRegKey());
  if (driver.get() == 0) return false;
  LogInfo("%s:Open Driver Setting Key ok: %d\n", kName, 0);
  Registry& registry = *platform().registry;
  RegistryKey handle = 0;
  RegistryResult r = registry.openSubKey(driver.get(), "Settings", RegistryAccess::AllAccess, handle);
  if (r != kRegistrySuccess) {
    LogError("%s:Settings %x, %d\n", kName, lastError(), r);
    return false;
  }
  ScopedRegistryKey settings(handle);
  r = registry.setDword(settings.get(), "MirrorDriver", 0);
  if (r != kRegistrySuccess) {
    LogError("%s:Set MirrorDriver Failed %x, %d\n", kName, lastError(), r);
    return false;
  }
  return true;
}
