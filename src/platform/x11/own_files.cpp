#include "platform/x11/own_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/x11/xdg_directories.h"

namespace {

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// 0 when nothing is at `path` or a plain file is.
int plainOrAbsent(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
  return S_ISREG(st.st_mode) ? 0 : ELOOP;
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

}  // namespace

int readOwnFile(const std::string& path, std::string& out) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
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

int replaceOwnFile(const std::string& path, std::string_view contents) {
  if (const int e = plainOrAbsent(path)) return e;
  std::string temp = path + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  int error = 0;
  if (!writeAll(fd, contents) || fsync(fd) != 0) error = errno ? errno : EIO;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) unlink(temp.c_str());
  return error;
}

int removeOwnFile(const std::string& path) {
  if (const int e = plainOrAbsent(path)) return e;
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
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) return false;
  const std::string dir = parentOf(path);
  if (stat(dir.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) return false;
  return true;
}

std::string userConfigDirectory() { return xdgBaseDirectory("XDG_CONFIG_HOME", ".config"); }
