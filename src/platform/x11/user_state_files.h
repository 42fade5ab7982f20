#pragma once

#include <string>

#include "platform/file_system.h"

// Real files for a program that may be installed where its user cannot write
// (/usr/bin, /opt): when the program's directory is not writable, the files
// the program keeps beside itself (parameter file, log, installation marker)
// live in a per-user state directory instead. A file there hides the one of
// the same name beside the program; reading falls through to the program's
// directory, so the pictures shipped with it are still found. Files outside
// the program's directory are taken as they are.
class UserStateFiles : public FileSystem {
 public:
  // `stateDirectory` is made (mode 0700) when the first file is written.
  UserStateFiles(std::string modulePath, std::string stateDirectory, bool programDirWritable);

  std::string modulePath() override { return modulePath_; }
  char pathSeparator() const override { return '/'; }
  std::FILE* open(const std::string& path, const char* mode) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool remove(const std::string& path) override;
  bool exists(const std::string& path) override;

 private:
  // The state directory's file of this name, or empty when `path` stays.
  std::string stateFile(const std::string& path) const;
  std::string forReading(const std::string& path) const;
  // Makes the state directory; empty when `path` stays or it cannot be made.
  std::string forWriting(const std::string& path) const;

  std::string modulePath_;
  std::string programDir_;
  std::string stateDir_;
  bool redirect_;
};

// The running program's own files: beside the executable, or in the user's
// state directory where the executable's folder is not writable.
UserStateFiles programStateFiles();

// $XDG_STATE_HOME/kelvaro, else ~/.local/state/kelvaro; empty without a home.
std::string userStateDirectory();

// Whether this process may create files in `directory`.
bool directoryWritable(const std::string& directory);
