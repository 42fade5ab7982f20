#pragma once

// `kelvaro --install-udev-rule`: the udev rule that lets the user at the seat
// open the panel (libusb needs write access to its device node). Run as root.

#include <functional>
#include <string>

inline constexpr const char* kUdevRulePath = "/etc/udev/rules.d/70-kelvaro.rules";

// The rule as the install rules put it, where udev reads the rules of
// packages; a file of the same name in /etc/udev/rules.d would hide it.
const char* packagedUdevRulePath();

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
// replaced. `reload` runs after a new rule is written. Where the installed
// package provides the rule, nothing is written, root or not.
UdevRuleOutcome InstallUdevRule(const std::string& root, bool asRoot,
                                const std::function<UdevReload()>& reload);

// `udevadm control --reload-rules`, when udevadm is on the path.
UdevReload reloadUdevRules();
