#include "platform/x11/own_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/x11/xdg_directories.h"

namespace {

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool isUsers(const struct stat& st) { return st.st_uid == geteuid(); }

// Where the file at `path` is: `path` itself when nothing or a plain file is
// there, else the plain file that a link of the user's leads to, when that
// file is the user's too. ELOOP for anything else, a link to nowhere included.
int ownFileAt(const std::string& path, OwnLinks links, std::string& real) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return errno;
    real = path;
    return 0;
  }
  if (S_ISREG(st.st_mode)) {
    real = path;
    return 0;
  }
  if (links == OwnLinks::Refuse || !S_ISLNK(st.st_mode) || !isUsers(st)) return ELOOP;
  const std::unique_ptr<char, decltype(&std::free)> target(realpath(path.c_str(), nullptr), &std::free);
  if (!target || stat(target.get(), &st) != 0 || !S_ISREG(st.st_mode) || !isUsers(st)) return ELOOP;
  real = target.get();
  return 0;
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes and syncs all of `contents` to `fd` and closes it: 0 or errno.
int writeAndClose(int fd, std::string_view contents) {
  int error = 0;
  if (!writeAll(fd, contents) || fsync(fd) != 0) error = errno ? errno : EIO;
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

int readOwnFile(const std::string& path, std::string& out, OwnLinks links) {
  std::string real;
  if (const int e = ownFileAt(path, links, real)) return e;
  const int fd = open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  // What was checked may have been swapped since.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (real != path && !isUsers(st))) {
    close(fd);
    return ELOOP;
  }
  out.clear();
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      close(fd);
      return error;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return 0;
}

int replaceOwnFile(const std::string& path, std::string_view contents, OwnLinks links) {
  std::string real;
  if (const int e = ownFileAt(path, links, real)) return e;
  std::string temp = real + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  int error = writeAndClose(fd, contents);
  if (error == 0 && rename(temp.c_str(), real.c_str()) != 0) error = errno;
  if (error != 0) unlink(temp.c_str());
  return error;
}

int createOwnFile(const std::string& path, std::string_view contents) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  const int error = writeAndClose(fd, contents);
  if (error != 0) unlink(path.c_str());
  return error;
}

int removeOwnFile(const std::string& path, OwnLinks links) {
  std::string real;
  if (const int e = ownFileAt(path, links, real)) return e;
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return errno;
  return 0;
}

int makeDirectories(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  if (const std::string parent = parentOf(path); parent != path) {
    if (const int e = makeDirectories(parent)) return e;
  }
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  return 0;
}

bool markedWritable(const std::string& path) {
  std::string real;
  if (ownFileAt(path, OwnLinks::FollowUsers, real) != 0) real = path;
  struct stat st {};
  if (lstat(real.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) return false;
  const std::string dir = parentOf(real);
  if (stat(dir.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) return false;
  return true;
}

std::string ownFileError(int error) {
  if (error == ELOOP) return "a link that is not yours, or leads to nothing or to what is not your plain file";
  return std::strerror(error);
}

std::string userConfigDirectory() { return xdgBaseDirectory("XDG_CONFIG_HOME", ".config"); }
