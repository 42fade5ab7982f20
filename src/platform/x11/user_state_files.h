#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

// Real files for a program that may be installed where its user cannot write
// (/usr/bin, /opt): when the program's directory is not writable, or the
// program is installed, the files the program keeps beside itself (parameter
// file, log, installation marker) live in a per-user state directory instead.
// A file there hides the one of the same name beside the program; reading
// falls through to where the shipped files are (the program's directory, or
// the data directory of an installed program), so the pictures are still
// found. Files outside the program's directory are taken as they are.
class UserStateFiles : public FileSystem {
 public:
  // `stateDirectory` is made (mode 0700) when the first file is written.
  UserStateFiles(std::string modulePath, std::string stateDirectory, bool programDirWritable);
  // An installed program: everything it writes goes to the state directory,
  // whoever runs it (root too), and nowhere when there is none; the shipped
  // files are read from `dataDirectory`.
  static UserStateFiles installed(std::string modulePath, std::string stateDirectory,
                                  std::string dataDirectory);

  std::string modulePath() override { return modulePath_; }
  char pathSeparator() const override { return '/'; }
  std::FILE* open(const std::string& path, const char* mode) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool remove(const std::string& path) override;
  bool exists(const std::string& path) override;

  // The file that reading `path` takes: the state directory's, the shipped
  // one, or `path` itself.
  std::string readPath(const std::string& path) const;

 private:
  UserStateFiles(std::string modulePath, std::string stateDirectory, std::string shippedDirectory,
                 bool redirect);

  // Whether `path` is one of the program's own files kept in the state directory.
  bool kept(const std::string& path) const;
  // The state directory's file of this name; empty when there is no state directory.
  std::string stateFile(const std::string& path) const;
  // Makes the state directory; empty when it cannot be made.
  std::string forWriting(const std::string& path) const;

  std::string modulePath_;
  std::string programDir_;
  std::string stateDir_;
  std::string shippedDir_;
  bool redirect_;
};

// The files of the program at `modulePath`: installed when the data
// directory `dataFromProgramDir` (relative to the program's directory, as
// the install rules place it) is there, else beside the program.
std::unique_ptr<UserStateFiles> programFilesFor(const std::string& modulePath,
                                                const std::string& dataFromProgramDir);

// $XDG_STATE_HOME/kelvaro, else ~/.local/state/kelvaro; empty without a home.
std::string userStateDirectory();

// Whether this process may create files in `directory`.
bool directoryWritable(const std::string& directory);
