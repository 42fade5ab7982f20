#pragma once

// The program's autostart entry, <config>/autostart/kelvaro.desktop, which a
// desktop session starts at login: what the Run value is on Windows. Only an
// entry we wrote (it carries our mark) is read back, replaced or removed.

#include <string>
#include <string_view>

#include "platform/registry.h"

class XdgAutostart {
 public:
  // With no config directory there is no entry, and none can be made.
  explicit XdgAutostart(const std::string& configDirectory);

  // The command line the entry starts, the program path in double quotes;
  // kRegistryNotFound when there is no entry of ours, or none that can be read
  // (error() then says why).
  RegistryResult read(std::string& commandLine);
  // An entry that starts the program of `commandLine` (a path, quoted or not);
  // kRegistryAccessDenied when an entry not ours is there or the place is
  // read-only.
  RegistryResult write(std::string_view commandLine);
  RegistryResult remove();
  const std::string& path() const { return path_; }
  // Why the last read, write or removal failed; empty when it did not.
  const std::string& error() const { return error_; }

 private:
  // 0 when there is no entry, 1 when it is ours, -1 when it is another's.
  int owner() const;
  RegistryResult refuse(std::string why);
  // Success for 0, else the failure of `what` with errno `error`.
  RegistryResult failed(int error, const char* what);

  std::string directory_;
  std::string path_;
  std::string error_;
};

// The Exec value that starts `program` with no arguments, quoted and escaped
// by the desktop-entry rules.
std::string execValueOf(std::string_view program);
// The program an Exec value starts; false when it names none.
bool programOfExec(std::string_view exec, std::string& program);
