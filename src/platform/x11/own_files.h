#pragma once

// Files the program owns under the user's config directory, read and replaced
// safely: a replacement is written beside the file and renamed over it, so a
// reader sees the old or the new text, never half of one. A symbolic link is
// followed only when the link and the plain file it leads to are the user's,
// as a dotfile manager's are; the link then stays and its file is replaced.
// Any other link, and anything that is not a plain file, is neither read
// through nor replaced.

#include <string>
#include <string_view>

// Whether a link of the user's is followed: the program's own state, which
// no dotfile manager keeps, refuses every link.
enum class OwnLinks { FollowUsers, Refuse };

// 0, or the errno of what failed; ELOOP when the path is refused as above.
int readOwnFile(const std::string& path, std::string& out, OwnLinks links = OwnLinks::FollowUsers);
int replaceOwnFile(const std::string& path, std::string_view contents,
                   OwnLinks links = OwnLinks::FollowUsers);
// A new file, private to the user; EEXIST when something is at `path`.
int createOwnFile(const std::string& path, std::string_view contents);
// 0 also when there was no such file. A link of the user's goes, not its file.
int removeOwnFile(const std::string& path, OwnLinks links = OwnLinks::FollowUsers);
// Makes the directory and its missing parents, private to the user.
int makeDirectories(const std::string& path);
// False when the file (if it is there) or its directory is marked read-only:
// no write permission for its owner, which we respect even as root.
bool markedWritable(const std::string& path);
// What an errno of these functions means, ELOOP in their sense.
std::string ownFileError(int error);
// The user's config directory: $XDG_CONFIG_HOME, else $HOME/.config; empty
// when neither is set.
std::string userConfigDirectory();
