#pragma once

// `kelvaro --install-udev-rule`: the udev rule that lets the user at the seat
// open the panel (libusb needs write access to its device node). Run as root.

#include <functional>
#include <span>
#include <string>

inline constexpr const char* kUdevRulePath = "/etc/udev/rules.d/70-kelvaro.rules";

// What reloading udev's rules came to.
enum class UdevReload { Reloaded, NoUdevadm, Failed };

struct UdevRuleOutcome {
  bool ok = false;
  std::string message;  // one or two lines for the administrator
};

// The rule's text, one line for the panel's vendor and product id.
std::string udevRuleText();

// Writes the rule under `root` ("" for the system itself) unless a file is
// already there: the same rule is left alone, any other file is never
// replaced. `reload` runs after a new rule is written.
UdevRuleOutcome InstallUdevRule(const std::string& root, bool asRoot,
                                const std::function<UdevReload()>& reload);

// Where udevadm is looked for. Run as root, the program never takes it from
// the caller's PATH, which may name anything.
inline constexpr const char* kUdevadmPaths[] = {"/usr/bin/udevadm", "/bin/udevadm", "/usr/sbin/udevadm",
                                                "/sbin/udevadm"};

// `udevadm control --reload-rules` through the first of `candidates` there is,
// with an environment of its own (no variable of the caller's).
UdevReload reloadUdevRulesWith(std::span<const char* const> candidates);
// The same through kUdevadmPaths.
UdevReload reloadUdevRules();
