#include "platform/wayland/restore_token.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// A token is a short text; anything longer is not one of the portal's.
constexpr std::size_t kMaxTokenBytes = 4096;

std::string fileSafe(std::string text) {
  for (char& c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    if (!plain) c = '_';
  }
  return text;
}

bool printable(const std::string& text) {
  for (const char c : text) {
    if (c < 0x21 || c > 0x7E) return false;
  }
  return true;
}

// The folder and those above it that are missing, each the user's alone.
bool makeDirectories(const std::string& path) {
  for (std::size_t at = path.find('/', 1); ; at = path.find('/', at + 1)) {
    const std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (at == std::string::npos) return true;
  }
}

}  // namespace

RestoreToken::RestoreToken(std::string stateDirectory, const std::string& output)
    : directory_(std::move(stateDirectory)) {
  if (!directory_.empty()) path_ = directory_ + "/screencast-" + fileSafe(output) + ".token";
}

std::string RestoreToken::read() const {
  if (path_.empty()) return {};
  const int fd = open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  std::string token(kMaxTokenBytes + 1, '\0');
  const ssize_t n = ::read(fd, token.data(), token.size());
  close(fd);
  if (n <= 0 || static_cast<std::size_t>(n) > kMaxTokenBytes) return {};
  token.resize(static_cast<std::size_t>(n));
  while (!token.empty() && token.back() == '\n') token.pop_back();
  return printable(token) ? token : std::string{};
}

bool RestoreToken::write(const std::string& token) const {
  if (path_.empty() || token.empty() || !printable(token) || token.size() > kMaxTokenBytes) return false;
  if (!makeDirectories(directory_)) return false;
  // A file of that name left by someone else stays, and the token is not kept.
  const std::string fresh = path_ + ".new";
  const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string line = token + "\n";
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  const bool closed = close(fd) == 0;
  // rename() replaces a link at the path, never what it leads to.
  if (written && closed && std::rename(fresh.c_str(), path_.c_str()) == 0) return true;
  unlink(fresh.c_str());
  return false;
}
