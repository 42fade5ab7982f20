/*
 * Turns starting with the system on or off through a value in a run key under the local machine
 * root, and reports whether that value exists. Each call opens the key and a scoped holder closes
 * it.
 */
#include "settings/autostart.h"

#include <string>

#include "common/utf16_length.h"
#include "log/log.h"
#include "platform/platform.h"
#include "platform/scoped_registry_key.h"

namespace {

// The read size passed to queryValue; only the query's success is used, never the data read.
constexpr std::uint32_t kQueryBufferBytes = 2600;

// In quotes, so that a path with spaces is started as itself and not as a
// program named by its first part.
std::string commandLine(const std::string& path) { return '"' + path + '"'; }

}  // namespace

void settingBootableMode(int enable) {
  constexpr const char* kName = "OVAdvancedSettingDlg::settingBootableMode";
  Registry& registry = *platform().registry;
  RegistryKey handle = 0;
  if (registry.openKey(RegistryRoot::LocalMachine, kRunKey, RegistryAccess::Write, handle) !=
      kRegistrySuccess)
    return;
  // Set inside the block, so the key is already closed when the outcome is logged.
  RegistryResult result = kRegistrySuccess;
  {
    ScopedRegistryKey key(handle);
    const std::string path = platform().files->modulePath();
    LogInfo("%s:file path name :%s, stringlength(%d).\n", kName, path.c_str(),
            static_cast<int>(Utf16Length(path) * 2));
    // Any nonzero enable writes the quoted module path; zero deletes the value.
    result = enable != 0 ? registry.setString(key.get(), kRunValueName, commandLine(path))
                         : registry.deleteValue(key.get(), kRunValueName);
  }
  const char* which = enable != 0 ? "enable" : "disable";
  if (result == kRegistrySuccess) {
    LogInfo("%s:%s auto self load at system reboot success!\n", kName, which);
  } else {
    LogInfo("%s:%s auto self load at system reboot failure!\n", kName, which);
  }
}

int detectBootableMode() {
  constexpr const char* kName = "OVAdvancedSettingDlg::detectBootableMode";
  Registry& registry = *platform().registry;
  RegistryKey handle = 0;
  if (registry.openKey(RegistryRoot::LocalMachine, kRunKey, RegistryAccess::AllAccess, handle) !=
      kRegistrySuccess) {
    LogError("%s:Cannot open reg key.\n", kName);
    return 0;
  }
  ScopedRegistryKey key(handle);
  RegistryType type{};
  std::string data;
  const RegistryResult result =
      registry.queryValue(key.get(), kRunValueName, kQueryBufferBytes, type, data);
  // Any query failure reads as not set; 1 is returned only when the value could be read.
  if (result != kRegistrySuccess) {
    LogError("%s:failed detected key Kelvaro ret(%d).\n", kName, static_cast<int>(result));
    return 0;
  }
  LogInfo("%s:success detected key Kelvaro\n", kName);
  return 1;
}
