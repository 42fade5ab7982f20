#pragma once

// Files the program owns under the user's config directory, read and replaced
// safely: a replacement is written beside the file and renamed over it, so a
// reader sees the old or the new text, never half of one; and nothing that is
// not a plain file (a symlink, a directory) is read through or replaced.

#include <string>
#include <string_view>

// 0, or the errno of what failed; ELOOP when the path is not a plain file.
int readOwnFile(const std::string& path, std::string& out);
int replaceOwnFile(const std::string& path, std::string_view contents);
// 0 also when there was no such file.
int removeOwnFile(const std::string& path);
// Makes the directory and its missing parents, private to the user.
int makeDirectories(const std::string& path);
// False when the file (if it is there) or its directory is marked read-only:
// no write permission for its owner, which we respect even as root.
bool markedWritable(const std::string& path);
// The user's config directory: $XDG_CONFIG_HOME, else $HOME/.config; empty
// when neither is set.
std::string userConfigDirectory();
